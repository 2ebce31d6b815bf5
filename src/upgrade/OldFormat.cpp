/*
 * Derives the tables and columns of each older collection format from the current schema.
 * versionClass finds a version's class from its position in Version::older, compared with the
 * first version of each class. format copies each current table and applies three kinds of
 * changes. It drops tables and columns whose Span excludes the class, applies renames and
 * per-version column removals, and appends the older Kategorier table. atLeast compares two
 * versions by the same positions, ranking the current version after every older one. The span
 * lists are the single record of what each class has.
 */
#include "upgrade/OldFormat.h"

#include "store/KestrovaError.h"
#include "store/Version.h"

namespace kestrova {

namespace {

using VC = OldFormat::VersionClass;

// from and to bound the classes that certainly have the item, and to defaults to the newest class.
// From uncertainFrom on, the item also exists when withUncertain is set.
struct Span {
    VC from;
    VC uncertainFrom;
    VC to = VC::I;
};

// Movie columns that not every older format has. Columns not listed here are in every format.
const QList<QPair<QString, Span>>& movieColumnSpans() {
    // Matching against the current Filmer columns is case-insensitive. A listed name the current
    // table lacks removes nothing.
    static const QList<QPair<QString, Span>> spans = {
        {"MovGenreText", {VC::G, VC::A}},    {"MovSkadespelare", {VC::I, VC::A}},
        {"MovMedID", {VC::B, VC::B, VC::D}}, {"MovFofID", {VC::B, VC::B, VC::D}},
        {"MovMetID", {VC::D, VC::D}},        {"MovMefID", {VC::D, VC::D}},
        {"MovMecID", {VC::D, VC::D}},        {"MovTitleExtension", {VC::A, VC::A, VC::H}},
        {"MovCret10", {VC::E, VC::E}},       {"MovCret3", {VC::E, VC::E}},
        {"MovIMDbID", {VC::F, VC::C}},       {"MovTagline", {VC::F, VC::C}},
        {"MovCustom5", {VC::G, VC::D}},      {"MovCustom6", {VC::G, VC::D}},
        {"movMoviePath", {VC::G, VC::D}},    {"MovZEMAbID", {VC::G, VC::A}},
        {"MovOnline", {VC::H, VC::G}},       {"MovNew", {VC::H, VC::G}},
        {"MovEditionID", {VC::I, VC::I}},    {"MovDiscs", {VC::I, VC::I}},
        {"MovFordral", {VC::I, VC::A}},      {"MovOmslag", {VC::I, VC::A}},
        {"MovEtikett", {VC::I, VC::A}},
    };
    return spans;
}

// Matched by exact name against the current tables. The class ranges mirror the Filmer columns
// that refer to these tables, such as Media and MovMedID from B to D.
const QList<QPair<QString, Span>>& tableSpans() {
    static const QList<QPair<QString, Span>> spans = {
        {"Skadespelare", {VC::B, VC::B}},
        {"SkadespelareRad", {VC::B, VC::B}},
        {"Forfattare", {VC::B, VC::B, VC::D}},
        {"Media", {VC::B, VC::B, VC::D}},
        {"MediaTyp", {VC::D, VC::D}},
        {"MediaFil", {VC::D, VC::D}},
        {"MediaCodec", {VC::D, VC::D}},
        {"CreditType", {VC::E, VC::E}},
        {"CreditedPeople", {VC::E, VC::E}},
        {"Credits", {VC::E, VC::E}},
        {"Genre", {VC::G, VC::G}},
        {"MovieGenre", {VC::G, VC::G}},
        {"Edition", {VC::I, VC::I}},
    };
    return spans;
}

// Applies only to the System table. Its other columns are in every class.
const QList<QPair<QString, Span>>& systemColumnSpans() {
    static const QList<QPair<QString, Span>> spans = {
        {"sysCustom5Caption", {VC::G, VC::D}},
        {"sysCustom6Caption", {VC::G, VC::D}},
        {"sysAlternativeZEMAURL", {VC::G, VC::A}},
        {"sysDefaultMoviePath", {VC::G, VC::D}},
    };
    return spans;
}

// Certainly present within [from, to]; the format with the uncertain columns also has them from
// uncertainFrom on, as the current format still does.
bool present(const Span& s, VC c, bool withUncertain) {
    // For example, MovMedID has the span {B, B, D}. In class F it is outside B to D, so it is
    // present only when withUncertain is set, because F lies at or after B.
    return (c >= s.from && c <= s.to) || (withUncertain && c >= s.uncertainFrom);
}

// Removes each absent listed column from the table in place. Columns not in the list stay.
void keepColumns(SchemaTable& t, const QList<QPair<QString, Span>>& spans, VC c, bool withUncertain) {
    for (const auto& [name, span] : spans) {
        if (present(span, c, withUncertain))
            continue;
        t.columns.removeIf(
            [&](const SchemaColumn& col) { return col.name.compare(name, Qt::CaseInsensitive) == 0; });
    }
}

// Removes the column whatever its letter case. If no column has that name, the table is unchanged.
void dropColumn(SchemaTable& t, const QString& name) {
    t.columns.removeIf(
        [&](const SchemaColumn& col) { return col.name.compare(name, Qt::CaseInsensitive) == 0; });
}

} // namespace

// Only the order of this list matters. Each entry is the first older version of its class.
OldFormat::VersionClass OldFormat::versionClass(const QString& version) {
    static const QList<QPair<QString, VersionClass>> firsts = {
        {"v1.0.0", VC::A}, {"v1.0.1", VC::B}, {"v2.2.0", VC::C}, {"v2.5.0", VC::D}, {"v2.5.2", VC::E},
        {"v2.5.3", VC::F}, {"v2.6.1", VC::G}, {"v2.7.1", VC::H}, {"v2.7.3", VC::I}};
    const QStringList& older = Version::older();
    // A version must be one of the older formats. The current version is refused here as well.
    const qsizetype at = older.indexOf(version);
    if (at < 0)
        throw KestrovaError(ErrorNumber::NotACollection,
                            QStringLiteral("%1 is not an older collection format.").arg(version),
                            QStringLiteral("Upgrade"));
    // A version's class is that of the last entry at or before its position, because later entries
    // overwrite c. For example, a version after v2.5.0 but before v2.5.2 is D.
    VersionClass c = VC::A;
    for (const auto& [first, cls] : firsts) {
        if (older.indexOf(first) <= at)
            c = cls;
    }
    return c;
}

bool OldFormat::atLeast(const QString& version, const QString& since) {
    const QStringList& older = Version::older();
    // Older versions rank by position and the current one ranks after all of them. Any other text
    // ranks -1.
    const auto rank = [&](const QString& v) {
        const qsizetype i = older.indexOf(v);
        return i >= 0 ? i : (v == Version::current() ? older.size() : -1);
    };
    // An unknown since gives false, and so does an unknown version because -1 is below every valid
    // rank.
    return rank(version) >= rank(since) && rank(since) >= 0;
}

SchemaFormat OldFormat::format(const QString& version, bool withUncertain) {
    const VC c = versionClass(version);
    SchemaFormat f;
    f.version = version;
    // Tables keep the current schema's order. Kategorier is appended after them.
    for (const SchemaTable& current : Schema::current().tables) {
        bool keep = true;
        // A table not listed in tableSpans is kept in every class.
        for (const auto& [name, span] : tableSpans()) {
            if (name == current.name)
                keep = present(span, c, withUncertain);
        }
        if (!keep)
            continue;
        SchemaTable t = current;
        if (t.name == u"Filmer") {
            keepColumns(t, movieColumnSpans(), c, withUncertain);
            // Older versions spelled the third special-features column this way.
            for (SchemaColumn& col : t.columns) {
                if (col.name == u"MovSpecFeat3")
                    col.name = QStringLiteral("movSpecfeat3");
            }
            // Classes B to F link each movie to a category. Kategorier, appended below, is the
            // table it refers to.
            if (inRange(c, VC::B, VC::F))
                t.columns.append(
                    SchemaColumn{QStringLiteral("movKatID"), SchemaColumn::Type::Long, 255, false});
        } else if (t.name == u"Skadespelare") {
            // Actors gain an IMDb id and an importance from class F on.
            if (c < VC::F) {
                dropColumn(t, QStringLiteral("ActIMDbID"));
                dropColumn(t, QStringLiteral("ActImportance"));
            }
        } else if (t.name == u"SkadespelareRad") {
            // Role texts exist from v2.4.0 on. This test uses the version, not the class.
            if (!atLeast(version, QStringLiteral("v2.4.0")))
                dropColumn(t, QStringLiteral("AcrRoleText"));
        } else if (t.name == u"CreditedPeople") {
            // Class E is the only credits class without an IMDb id for people. The ZEMAb id starts
            // at v2.7.0.
            if (c == VC::E)
                dropColumn(t, QStringLiteral("crepIMDbID"));
            if (!atLeast(version, QStringLiteral("v2.7.0")))
                dropColumn(t, QStringLiteral("crepZEMAbID"));
        } else if (t.name == u"System") {
            keepColumns(t, systemColumnSpans(), c, withUncertain);
        }
        f.tables.append(t);
    }
    if (inRange(c, VC::B, VC::F)) {
        f.tables.append(
            SchemaTable{QStringLiteral("Kategorier"),
                        {SchemaColumn{QStringLiteral("katID"), SchemaColumn::Type::Long, 255, true},
                         SchemaColumn{QStringLiteral("katNamn"), SchemaColumn::Type::Text, 255, false}}});
    }
    // An index survives only if its table and column survive. An index on a dropped movie column
    // would otherwise name nothing.
    for (const auto& [table, column] : Schema::current().indexes) {
        const SchemaTable* t = f.table(table);
        if (t && t->column(column))
            f.indexes.append({table, column});
    }
    return f;
}

} // namespace kestrova
