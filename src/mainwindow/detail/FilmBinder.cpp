/*
 * Binds a Film's values to the detail pages' controls through one ordered table of Field entries.
 * Each entry is made by a small factory from a Film getter and setter given as member pointers.
 * show and read walk the table from first to last, so the entries depend on their order: the media
 * type comes before the step that loads the media lists, and that step comes before the lists it
 * fills. firstInvalid runs the optional checks in the same order. lookupId resolves text typed
 * into editable lookup combos and adds a lookup row for a new name, telling the owner through the
 * lookupAdded callback.
 */
#include "mainwindow/detail/FilmBinder.h"

#include "TextIds.h"
#include "mainwindow/detail/FeaturesPage.h"
#include "mainwindow/detail/FilmPage.h"
#include "mainwindow/detail/GradesPage.h"
#include "mainwindow/detail/InfoPage.h"
#include "mainwindow/detail/LoanPage.h"
#include "mainwindow/detail/MiscPage.h"
#include "mainwindow/detail/PaneControls.h"
#include "model/Film.h"
#include "model/LookupRecord.h"
#include "store/TextTable.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace kestrova {

using namespace PaneWidgets;

// One field of the table: its control (the one focused when check fails), how the Film's value is
// shown in it and read back, and an optional check before saving.
struct FilmBinder::Field {
    // Null for entries that are only steps; firstInvalid returns it as the control to focus.
    QWidget* control = nullptr;
    std::function<void(const Film&)> show;
    std::function<void(Film&)> read;
    // Entries without a check are skipped by firstInvalid.
    std::function<QString()> check = {};
};

namespace {

using Field = FilmBinder::Field;
using TextGet = QString (Film::*)() const;
using TextSet = void (Film::*)(const QString&);
using FlagGet = bool (Film::*)() const;
using FlagSet = void (Film::*)(bool);
using IdGet = qint32 (Film::*)() const;
using IdSet = void (Film::*)(qint32);

Field text(QLineEdit* box, TextGet get, TextSet set) {
    // The lambdas keep the raw box pointer, so the box must live as long as the table is used.
    return {box, [=](const Film& f) { box->setText((f.*get)()); }, [=](Film& f) { (f.*set)(box->text()); }};
}

Field memo(QPlainTextEdit* box, TextGet get, TextSet set) {
    return {box, [=](const Film& f) { box->setPlainText((f.*get)()); },
            [=](Film& f) { (f.*set)(box->toPlainText()); }};
}

Field flag(QCheckBox* box, FlagGet get, FlagSet set) {
    return {box, [=](const Film& f) { box->setChecked((f.*get)()); },
            [=](Film& f) { (f.*set)(box->isChecked()); }};
}

// A fixed list: the entry with the Film's id (the first entry, or none, when no entry has it).
Field entry(QComboBox* box, IdGet get, IdSet set, bool firstWhenMissing = true) {
    // With firstWhenMissing false, as for the region, an unknown id is passed to selectById with
    // that flag off.
    return {box, [=](const Film& f) { selectById(box, (f.*get)(), firstWhenMissing); },
            [=](Film& f) { (f.*set)(chosenId(box)); }};
}

// A list that may not be loaded yet: shown only once it has entries.
Field loadedEntry(QComboBox* box, IdGet get, IdSet set) {
    Field field = entry(box, get, set);
    // Only show is replaced; reading still stores the chosen entry's id.
    field.show = [=](const Film& f) {
        if (box->count())
            selectById(box, (f.*get)());
    };
    return field;
}

// A list filled only for some media: the Film's value is left alone while the list is empty.
Field mediaEntry(QComboBox* box, IdGet get, IdSet set) {
    return {box,
            [=](const Film& f) {
                if (box->count())
                    selectById(box, (f.*get)());
            },
            [=](Film& f) {
                // An empty list has index -1, and then the Film keeps the value it already had.
                if (box->currentIndex() >= 0)
                    (f.*set)(chosenId(box));
            }};
}

// Option buttons 0, 1, 2 stand for the letters of codes; a letter not among them shows button otherwise.
Field option(QButtonGroup* group, const char* codes, int otherwise, TextGet get, TextSet set) {
    const QString letters = QString::fromLatin1(codes);
    return {group->button(0),
            [=](const Film& f) {
                const QString value = (f.*get)();
                // With codes "KTR": "T" is at index 1, so button 1 is checked, while "X", "" or
                // "KT" check button otherwise.
                const int i = value.size() == 1 ? int(letters.indexOf(value)) : -1;
                group->button(i >= 0 ? i : otherwise)->setChecked(true);
            },
            [=](Film& f) {
                // The checked button's id picks the letter; with no button checked an empty code
                // is stored.
                const int id = group->checkedId();
                (f.*set)(id >= 0 ? QString(letters.at(id)) : QString());
            }};
}

Field grade(GradesPage* page, GradesPage::Scale scale, IdGet get, IdSet set, FlagGet dontKnow,
            FlagSet setDontKnow) {
    // The don't-know box is the control, and the grade and the don't-know flag are shown and read
    // together.
    return {page->scale(scale).dontKnow,
            [=](const Film& f) { page->setGrade(scale, (f.*get)(), (f.*dontKnow)()); },
            [=](Film& f) {
                (f.*set)(page->grade(scale));
                (f.*setDontKnow)(page->scale(scale).dontKnow->isChecked());
            }};
}

// The collector's own number: "0" is stored for none.
Field movieNo(QLineEdit* box) {
    // "0" shows as an empty box, and an empty box reads back as "0".
    return {box, [=](const Film& f) { box->setText(f.BandNr() == u"0" ? QString() : f.BandNr()); },
            [=](Film& f) {
                const QString nr = box->text().trimmed();
                f.setBandNr(nr.isEmpty() ? QStringLiteral("0") : nr);
            },
            [=] {
                // The check trims the box in place, so a later read stores the trimmed text.
                box->setText(box->text().trimmed());
                // The setting defaults to "0", so a movie number is required only when it is "1".
                if (setting("RequireTapeNr", "0") == u"1" && box->text().isEmpty())
                    return HämtaText(Txt::MovieMustBeEntered);
                return QString();
            }};
}

// The index on the media: a number, 0 shown blank.
Field index(QLineEdit* box) {
    // Order 0 shows as an empty box, and an empty box reads back as 0.
    return {box,
            [=](const Film& f) { box->setText(f.Ordning() == 0 ? QString() : QString::number(f.Ordning())); },
            [=](Film& f) {
                const QString index = box->text().trimmed();
                f.setOrdning(index.isEmpty() ? 0 : index.toInt());
            },
            [=] {
                box->setText(box->text().trimmed());
                // An empty box counts as numeric (it reads as 0); "12a" fails toInt and gives the
                // message.
                bool numeric = true;
                if (!box->text().isEmpty())
                    box->text().toInt(&numeric);
                return numeric ? QString() : QStringLiteral("Index must be numeric");
            }};
}

} // namespace

FilmBinder::FilmBinder(Database& db, PaneControls& controls, const PanePages& pages,
                       std::function<void()> lookupAdded)
    : m_db(db), m_controls(controls), m_pages(pages), m_lookupAdded(std::move(lookupAdded)) {
    // The detail fields are appended after the film fields, so they are shown and read after them.
    addFilmFields();
    addDetailFields();
}

FilmBinder::~FilmBinder() = default;

// The table runs in order: the media type comes before the lists it loads.
void FilmBinder::addFilmFields() {
    FilmPage* p = m_pages.film;
    GradesPage* g = m_pages.grades;
    // Show only selects the stored id; read goes through lookupId, which may add a lookup row for
    // typed text.
    const auto lookup = [this](QComboBox* box, const LookupTable& table, IdGet get, IdSet set) {
        return Field{box, [box, get](const Film& f) { selectById(box, (f.*get)()); },
                     [this, box, set, &table](Film& f) { (f.*set)(lookupId(box, table)); }};
    };
    // The first entry has no control: it keeps the shown Film's number in m_movieNumber and writes
    // it back on read, so a Film filled by read keeps the number of the movie that was shown.
    m_fields = {
        {nullptr, [this](const Film& f) { m_movieNumber = f.FilmNr(); },
         [this](Film& f) { f.setFilmNr(m_movieNumber); }},
        text(p->title, &Film::FilmNamn, &Film::setFilmNamn),
        movieNo(p->movieNo),
        text(p->upc, &Film::UPC, &Film::setUPC),
        grade(g, GradesPage::Scale::Grade, &Film::Betyg, &Film::setBetyg, &Film::VetEjBetyg,
              &Film::setVetEjBetyg),
        grade(g, GradesPage::Scale::Quality, &Film::Kvalitet, &Film::setKvalitet, &Film::VetEjKvalitet,
              &Film::setVetEjKvalitet),
        grade(g, GradesPage::Scale::SoundQuality, &Film::LjudKvalitet, &Film::setLjudKvalitet,
              &Film::VetEjLjudKvalitet, &Film::setVetEjLjudKvalitet),
        text(p->runtime, &Film::FilmLängd, &Film::setFilmLängd),
        entry(m_pages.info->tapeLength, &Film::BandLängdID, &Film::setBandLängdID),
        lookup(m_pages.info->tapeType, LookupTables::Bandtyper, &Film::BandTypID, &Film::setBandTypID),
        entry(p->media, &Film::MediaTypID, &Film::setMediaTypID),
        {nullptr, [p, this](const Film&) { p->loadMediaLists(m_db); }, {}},
        mediaEntry(p->mediaFile, &Film::MediaFilID, &Film::setMediaFilID),
        mediaEntry(p->mediaCodec, &Film::MediaCodecID, &Film::setMediaCodecID),
        lookup(m_pages.loan->borrower, LookupTables::Personer, &Film::PersonID, &Film::setPersonID),
        entry(p->region, &Film::RegionID, &Film::setRegionID, false),
        lookup(m_pages.info->pictureFormat, LookupTables::Bildformat, &Film::BildformatID,
               &Film::setBildformatID),
        lookup(m_pages.info->soundFormat, LookupTables::Ljudformat, &Film::LjudformatID,
               &Film::setLjudformatID),
        lookup(p->ageLimit, LookupTables::Aldersgranser, &Film::ÅldersgränsID, &Film::setÅldersgränsID),
        lookup(m_pages.info->dubbed, LookupTables::Dubbningar, &Film::DubbadID, &Film::setDubbadID),
        index(p->index),
        text(p->year, &Film::ProduktionsÅr, &Film::setProduktionsÅr),
        text(p->originalTitle, &Film::OriginalTitel, &Film::setOriginalTitel),
        text(p->tagline, &Film::Tagline, &Film::setTagline),
        text(p->imdbId, &Film::IMDbID, &Film::setIMDbID),
        text(p->zemabId, &Film::ZEMAbID, &Film::setZEMAbID),
        flag(p->online, &Film::Online, &Film::setOnline),
        flag(p->newFlag, &Film::NewFlag, &Film::setNewFlag),
        {p->edition,
         [box = p->edition](const Film& f) {
             // The edition is shown only once its list has entries.
             if (box->count())
                 selectById(box, f.EditionID());
         },
         [box = p->edition](Film& f) {
             f.setEditionID(chosenId(box));
             // An edition id of 0 stores an empty edition name instead of the combo's text.
             f.setEditionName(f.EditionID() ? box->currentText() : QString());
         }},
        loadedEntry(p->discs, &Film::Discs, &Film::setDiscs),
    };
}

void FilmBinder::addDetailFields() {
    InfoPage* i = m_pages.info;
    MiscPage* m = m_pages.misc;
    // Custom fields 1 and 2 are on the info page and 3 to 6 on the misc page.
    const TextGet customGet[] = {&Film::Custom1, &Film::Custom2, &Film::Custom3,
                                 &Film::Custom4, &Film::Custom5, &Film::Custom6};
    const TextSet customSet[] = {&Film::setCustom1, &Film::setCustom2, &Film::setCustom3,
                                 &Film::setCustom4, &Film::setCustom5, &Film::setCustom6};
    for (size_t n = 0; n < 6; ++n)
        m_fields.push_back(text(n < 2 ? i->custom[n] : m->custom[n - 2], customGet[n], customSet[n]));
    const std::vector<Field> fields = {
        flag(i->widescreen, &Film::EnhancedForWidescreenTVs, &Film::setEnhancedForWidescreenTVs),
        flag(i->digitallyMastered, &Film::DigitallyMastered, &Film::setDigitallyMastered),
        flag(m_pages.loan->lent, &Film::Utlånad, &Film::setUtlånad),
        flag(i->uncut, &Film::Oklippt, &Film::setOklippt),
        flag(i->original, &Film::Original, &Film::setOriginal),
        flag(m_pages.grades->recommended, &Film::Recommended, &Film::setRecommended),
        flag(m_pages.grades->seen, &Film::SettFilmen, &Film::setSettFilmen),
        option(i->recording, "KTR", 2, &Film::Inspelning, &Film::setInspelning),
        flag(i->commercialStop, &Film::PausVidReklam, &Film::setPausVidReklam),
        option(i->format, "PNS", 1, &Film::Format, &Film::setFormat),
        // The speed is shown by the recording-speed rule and kept only while it can be chosen.
        {i->speed->button(0),
         {},
         [i](Film& f) {
             // The speed is read only while its first button is enabled, with button 0 meaning
             // short play; otherwise the Film keeps its value. It has no show, so show skips it.
             if (i->speed->buttons().first()->isEnabled())
                 f.setShortPlay(i->speed->checkedId() == 0);
         }},
        text(m_pages.loan->lentDate, &Film::UtlåningsDatum, &Film::setUtlåningsDatum),
        option(m->color, "FSE", 2, &Film::Färg, &Film::setFärg),
        text(m->price, &Film::InköpsPris, &Film::setInköpsPris),
        text(m->purchaseDate, &Film::InförskDatum, &Film::setInförskDatum),
        flag(m->gift, &Film::Gåva, &Film::setGåva),
        text(m->room, &Film::Rum, &Film::setRum),
        text(m->place, &Film::Plats, &Film::setPlats),
        text(m->shelf, &Film::Hylla, &Film::setHylla),
        flag(i->replaceDone, &Film::ÖverspKlar, &Film::setÖverspKlar),
        flag(i->replaceMaybe, &Film::ÖverspEv, &Film::setÖverspEv),
        flag(i->replaceAgain, &Film::ÖverspIgen, &Film::setÖverspIgen),
        memo(m_pages.grades->comment, &Film::Kommentar, &Film::setKommentar),
        memo(m_pages.features->features, &Film::SpecialFeatures, &Film::setSpecialFeatures),
    };
    // Appended after the custom fields, which are already in the table.
    m_fields.insert(m_fields.end(), fields.begin(), fields.end());
}

void FilmBinder::show(const Film& film) {
    for (const Field& field : m_fields) {
        // Entries without show, such as the speed, are skipped.
        if (field.show)
            field.show(film);
    }
}

void FilmBinder::read(Film& film) {
    for (const Field& field : m_fields) {
        // Entries without read, such as the media-list step, are skipped.
        if (field.read)
            field.read(film);
    }
}

QWidget* FilmBinder::firstInvalid(QString& message) {
    for (const Field& field : m_fields) {
        if (!field.check)
            continue;
        // Checks stop at the first failure, and message holds its text; earlier checks have
        // already trimmed their boxes.
        message = field.check();
        if (!message.isEmpty())
            return field.control;
    }
    return nullptr;
}

// An editable lookup combo: the entry whose text was typed, or a new lookup row of that name.
qint32 FilmBinder::lookupId(QComboBox* combo, const LookupTable& table) {
    const QString typed = combo->currentText().trimmed();
    if (typed.isEmpty()) {
        // Empty text selects entry 0, clears the edit text and gives id 0.
        combo->setCurrentIndex(0);
        combo->setEditText(QString());
        return 0;
    }
    // An exact text match takes that entry's item data as the id.
    const int i = combo->findText(typed, Qt::MatchExactly);
    if (i >= 0) {
        combo->setCurrentIndex(i);
        return combo->itemData(i).toInt();
    }
    struct Row : LookupRecord {
        Row(Database& db, const LookupTable& t) : LookupRecord(db, t) {}
    } record(m_db, table);
    // When the name is not stored yet, a new row is saved under the next available number, and
    // Finns runs again before record.ID is used below.
    if (!record.Finns(typed)) {
        record.Ny = true;
        record.NyttNamn = typed;
        record.GetNextAvailableNumber();
        record.Save();
        record.Finns(typed);
        {
            // The combo is refilled while the guard from quiet() is held; the guard ends with the
            // block, before the new row is selected.
            const auto quiet = m_controls.quiet();
            fillLookup(m_db, combo, table);
        }
        // Called only when a new row was added.
        if (m_lookupAdded)
            m_lookupAdded();
    }
    // The id is selected after the refill, so the combo shows the matched or new row.
    selectById(combo, record.ID);
    return record.ID;
}

} // namespace kestrova
