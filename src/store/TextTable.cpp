/*
 * Loads the three resource text files once into one hash keyed by block base plus text number, and
 * HämtaText picks keys from the base set by setBase, falling back to English. The missing-text
 * handler is held here and called only from HämtaText.
 */
#include "store/TextTable.h"

#include "store/KestrovaError.h"

#include <QFile>
#include <QHash>

namespace kestrova {

namespace {

int g_base = TextTable::English;
std::function<void(const KestrovaError&)> g_missing;

const QHash<int, QString>& table() {
    static const QHash<int, QString> texts = [] {
        QHash<int, QString> t;
        const struct {
            const char* file;
            int base;
        } blocks[] = {{":/kestrova/texts/english.txt", TextTable::English},
                      {":/kestrova/texts/swedish.txt", TextTable::Swedish},
                      {":/kestrova/texts/italian.txt", TextTable::Italian}};
        for (const auto& b : blocks) {
            QFile f(QString::fromLatin1(b.file));
            // A resource that cannot be opened is skipped, leaving its block empty.
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
            for (const QString& line : lines) {
                if (line.isEmpty() || line.startsWith(u'#'))
                    continue;
                // Each line is "number<TAB>text"; "12<TAB>Save" in swedish.txt is stored under
                // 11012, while a line without a tab or with a non-numeric number is skipped.
                const qsizetype tab = line.indexOf(u'\t');
                bool ok = false;
                const int n = line.left(tab).toInt(&ok);
                if (tab > 0 && ok)
                    t.insert(b.base + n, line.mid(tab + 1));
            }
        }
        return t;
    }();
    return texts;
}

} // namespace

int TextTable::base() {
    return g_base;
}

void TextTable::setBase(int base) {
    g_base = base;
}

void TextTable::setMissingTextHandler(std::function<void(const KestrovaError&)> handler) {
    g_missing = std::move(handler);
}

bool TextTable::lookup(int number, QString& text) {
    const auto it = table().constFind(number);
    if (it == table().constEnd()) {
        text.clear();
        return false;
    }
    text = *it;
    return true;
}

QString HämtaText(int n) {
    QString text;
    const int b = TextTable::base();
    // Any other base, English included, tries its own block, then English, and reports nothing;
    // with base Swedish, n 12 looks up 11012, then 21012.
    if (b != 0 && b != 1) {
        if (TextTable::lookup(b + n, text) || TextTable::lookup(TextTable::English + n, text))
            return text;
        return QString();
    }
    if (!TextTable::lookup(TextTable::English + n, text) && g_missing)
        g_missing(KestrovaError(
            326, QStringLiteral("Resource with identifier '%1' not found").arg(TextTable::English + n)));
    return text;
}

} // namespace kestrova
