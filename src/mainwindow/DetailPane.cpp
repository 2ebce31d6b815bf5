/*
 * Builds the movie detail pane and moves one movie between its database objects and the page
 * widgets. The constructor creates the seven pages, then hands them with the shared PaneControls
 * to a FilmBinder that maps Film fields to controls, then wires field behaviours and list dialogs.
 * This order matters because the wiring reaches into the pages built first. VisaFilm shows the
 * loaded Film, RensaForm resets the pane to a fresh new Film with defaults,
 * OverforInfoTillObjektet copies the controls back, and KollaFält checks them before a save.
 * rememberShown closes each fill, so searchValues counts only combos the user changed afterwards.
 */
#include "mainwindow/DetailPane.h"

#include "TextIds.h"
#include "mainwindow/MediaRules.h"
#include "mainwindow/detail/CoverPanel.h"
#include "mainwindow/detail/FeaturesPage.h"
#include "mainwindow/detail/FilmBinder.h"
#include "mainwindow/detail/FilmPage.h"
#include "mainwindow/detail/GradesPage.h"
#include "mainwindow/detail/IMDbPage.h"
#include "mainwindow/detail/InfoPage.h"
#include "mainwindow/detail/LoanPage.h"
#include "mainwindow/detail/MiscPage.h"
#include "mainwindow/detail/PaneControls.h"
#include "mainwindow/frmSelect.h"
#include "model/Actor.h"
#include "model/Credit.h"
#include "model/Edition.h"
#include "model/Film.h"
#include "model/Filmer.h"
#include "model/LookupRecord.h"
#include "model/Media.h"
#include "model/SpokenLanguage.h"
#include "model/Undertext.h"
#include "store/Database.h"
#include "store/Felrapport.h"
#include "store/Prompter.h"
#include "store/TextTable.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kestrova {

using namespace PaneWidgets;

DetailPane::DetailPane(Database& db, QWidget* parent)
    : QWidget(parent), m_db(db), m_film(std::make_unique<Film>(db)), m_actors(std::make_unique<Actors>(db)),
      m_credits(std::make_unique<Credits>(db)), m_subtitles(std::make_unique<Undertexter>(db)),
      m_spoken(std::make_unique<SpokenLanguages>(db)), m_controls(new PaneControls(this)) {
    setObjectName(QStringLiteral("fraStd_13"));
    buildPages();
    // buildPages must run first, because PanePages takes the page pointers it assigns; the
    // callback turns the binder's lookup additions into lookupsChanged.
    m_binder = std::make_unique<FilmBinder>(
        m_db, *m_controls,
        PanePages{m_filmPage, m_infoPage, m_gradesPage, m_loanPage, m_miscPage, m_featuresPage, m_imdbPage},
        [this] { emit lookupsChanged(); });
    // connectBehaviours uses m_covers, which buildPages creates.
    connectBehaviours();
    connectDialogs();
}

DetailPane::~DetailPane() = default;

// Building

void DetailPane::buildPages() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("tabStd"));
    outer->addWidget(m_tabs);
    PaneControls& c = *m_controls;
    const struct {
        QWidget* page;
        QString caption;
    } pages[] = {{m_filmPage = new FilmPage(c), HämtaText(Txt::Movie_136)},
                 {m_infoPage = new InfoPage(c), QStringLiteral("I&nfo")},
                 {m_gradesPage = new GradesPage(c), HämtaText(Txt::Grade)},
                 {m_loanPage = new LoanPage(c), HämtaText(Txt::Loans)},
                 {m_miscPage = new MiscPage(c), HämtaText(Txt::Various)},
                 {m_featuresPage = new FeaturesPage(c), HämtaText(Txt::SpecialFeatures)},
                 {m_imdbPage = new IMDbPage, QStringLiteral("IMDb")}};
    // The object names fraTabStrip_0 to 6 follow the array order, which is also the order of the
    // Tab enum, so TabLoan is index 3 and so on.
    int i = 0;
    for (const auto& p : pages) {
        p.page->setObjectName(QStringLiteral("fraTabStrip_%1").arg(i++));
        m_tabs->addTab(p.page, p.caption);
    }
    // The cover panel gets the film page's title box and zemabId control, and is appended with
    // stretch 0 to the film page's layout; that layout is cast to a box layout.
    m_covers = new CoverPanel(m_db, m_filmPage->title, m_filmPage->zemabId);
    static_cast<QBoxLayout*>(m_filmPage->layout())->addWidget(m_covers, 0);
}

bool DetailPane::coverPathCorrected() const {
    return m_covers->pathCorrected();
}

// Change handlers that are more than "the movie was edited"; each runs after the edit was noted.
void DetailPane::connectBehaviours() {
    // The control's own connection already runs under the error report.
    connect(m_controls, &PaneControls::changed, this, &DetailPane::markEdited);
    connect(m_covers, &CoverPanel::edited, this, &DetailPane::markEdited);
    // The filter records the original title whenever the title box gains focus (see eventFilter).
    m_filmPage->title->installEventFilter(this);
    const QString change = QStringLiteral("frmMain_txtStd_Change");
    const QString click = QStringLiteral("frmMain_chkStd_Click");
    connectReported(m_filmPage->title, &QLineEdit::textChanged, this, change, &DetailPane::onTitleEdited);
    // Only a user click passes true; VisaFilm and RensaForm pass false, which updates the enabling
    // without touching the borrower or the date.
    connectReported(m_loanPage->lent, &QCheckBox::clicked, this, click, [this] { onLentToggled(true); });
    // Clearing "don't know" offers the stored grade, or for a new movie the default.
    const struct {
        GradesPage::Scale scale;
        qint32 (Film::*stored)() const;
    } grades[] = {{GradesPage::Scale::Grade, &Film::Betyg},
                  {GradesPage::Scale::Quality, &Film::Kvalitet},
                  {GradesPage::Scale::SoundQuality, &Film::LjudKvalitet}};
    for (const auto& g : grades) {
        connectReported(m_gradesPage->scale(g.scale).dontKnow, &QCheckBox::clicked, this, click, [this, g] {
            // Example: a movie with Betyg 3 gets 3 back. A new movie with Betyg 0, while the pane
            // is active, gets m_defaultGrade 5. An inactive pane with nothing stored gets 0.
            const qint32 stored = ((*m_film).*g.stored)();
            const qint32 value = stored != 0 ? stored : (m_controls->active() ? m_defaultGrade : 0);
            m_gradesPage->applyDontKnow(g.scale, value);
        });
    }
    connectReported(m_infoPage->original, &QCheckBox::clicked, this, click,
                    &DetailPane::HandleRecordingSpeed);
    connectReported(m_filmPage->media, &QComboBox::activated, this, QStringLiteral("frmMain_cboStd_Click"),
                    &DetailPane::onMediaActivated);
}

// The list dialogs behind the pane's buttons.
void DetailPane::connectDialogs() {
    using Variant = frmSelect::Variant;
    // Each button is enabled and reports errors under frmMain_<objectName>_Click; the variant is
    // passed as int because selectDialog takes an int.
    const auto wire = [this](QPushButton* b, Variant variant, int typ) {
        b->setEnabled(true);
        connectReported(b, &QPushButton::clicked, this,
                        QStringLiteral("frmMain_") + b->objectName() + QStringLiteral("_Click"),
                        [this, variant, typ] { selectDialog(int(variant), typ); });
    };
    wire(m_filmPage->addActor, Variant::Cast, frmSelect::Add);
    wire(m_filmPage->removeActor, Variant::Cast, frmSelect::Remove);
    wire(m_infoPage->addSubtitles, Variant::Subtitles, frmSelect::Add);
    wire(m_infoPage->removeSubtitles, Variant::Subtitles, frmSelect::Remove);
    wire(m_infoPage->addSpoken, Variant::SpokenLanguages, frmSelect::Add);
    wire(m_infoPage->removeSpoken, Variant::SpokenLanguages, frmSelect::Remove);
    m_filmPage->editGenres->setEnabled(true);
    connectReported(m_filmPage->editGenres, &QPushButton::clicked, this,
                    QStringLiteral("frmMain_cmdGenres_Click"), &DetailPane::editGenres);
    // Enabled while a cast row is chosen.
    connectReported(m_filmPage->editRole, &QPushButton::clicked, this,
                    QStringLiteral("frmMain_cmdActorRole_Click"), &DetailPane::editRole);
}

void DetailPane::setCustomCaptions(const std::array<QString, 6>& captions) {
    // Indexes 0 and 1 go to the info page's two custom labels and 2 to 5 to the misc page's four,
    // so captions[3] lands on miscPage customLabels[1].
    for (size_t i = 0; i < 6; ++i)
        (i < 2 ? m_infoPage->customLabels[i] : m_miscPage->customLabels[i - 2])->setText(captions[i]);
}

void DetailPane::setGridlines(bool on) {
    for (QTreeWidget* list : {m_filmPage->cast, m_filmPage->credits})
        list->setAlternatingRowColors(on);
}

// Controls by number

QLineEdit* DetailPane::txt(int n) const {
    return m_controls->txt(n);
}
QPlainTextEdit* DetailPane::memo(int n) const {
    return m_controls->memo(n);
}
QComboBox* DetailPane::cbo(int n) const {
    return m_controls->cbo(n);
}
QCheckBox* DetailPane::chk(int n) const {
    return m_controls->chk(n);
}

QString DetailPane::text(int n) const {
    // The number is tried as a text box first, then as a multi-line box; an empty string means
    // neither exists.
    if (QLineEdit* e = txt(n))
        return e->text();
    if (QPlainTextEdit* m = memo(n))
        return m->toPlainText();
    return {};
}

qint32 DetailPane::movieNumber() const {
    return m_binder->movieNumber();
}
bool DetailPane::aktivera() const {
    return m_controls->active();
}
int DetailPane::lastFocusedTextBox() const {
    return m_controls->lastFocusedTextBox();
}
QTreeWidget* DetailPane::castList() const {
    return m_filmPage->cast;
}
QTreeWidget* DetailPane::creditList() const {
    return m_filmPage->credits;
}
QString DetailPane::tidyDate(const QString& input) {
    return PaneWidgets::tidyDate(input);
}

// Combo boxes

void DetailPane::loadLookups() {
    InfoPage& i = *m_infoPage;
    FilmPage& f = *m_filmPage;
    fillLookup(m_db, i.tapeType, LookupTables::Bandtyper);
    fillLookup(m_db, i.tapeLength, LookupTables::Bandlangder);
    fillLookup(m_db, m_loanPage->borrower, LookupTables::Personer);
    fillLookup(m_db, i.pictureFormat, LookupTables::Bildformat);
    fillLookup(m_db, i.soundFormat, LookupTables::Ljudformat);
    fillLookup(m_db, i.dubbed, LookupTables::Dubbningar);
    fillLookup(m_db, f.ageLimit, LookupTables::Aldersgranser);
    // Region alone passes false; RensaForm and regionName treat this list as having no blank row,
    // with index -1 for none.
    fillLookup(m_db, f.region, LookupTables::Regioner, false);
    Editions editions(m_db);
    const QueryResult e = editions.GetEditions();
    // The edition columns are found by name, while the media-type query is taken as id in column 0
    // and name in column 1.
    fillCombo(f.edition, e, e.columnIndex(QStringLiteral("editionID")),
              e.columnIndex(QStringLiteral("editionName")), true);
    Medium media(m_db);
    fillCombo(f.media, media.HämtaMediaTyp(), 0, 1, true);
    f.mediaFile->clear();
    f.mediaCodec->clear();
    {
        // Signals are blocked while the disc combo is refilled, so the clear and the adds emit
        // nothing; row 0 is a blank with data 0, and rows 1 to 9 carry their own number.
        const QSignalBlocker block(f.discs);
        f.discs->clear();
        f.discs->addItem(QStringLiteral(" "), 0);
        for (int n = 1; n <= 9; ++n)
            f.discs->addItem(QString::number(n), n);
    }
    // The refilled combos become the shown state, so a reload alone never makes them take part in
    // a search.
    m_controls->rememberShown();
}

SökVärden DetailPane::searchValues() const {
    const FilmPage& f = *m_filmPage;
    const InfoPage& i = *m_infoPage;
    const MiscPage& m = *m_miscPage;
    SökVärden v;
    v.FilmNamn = f.title->text();
    v.BandNr = f.movieNo->text();
    v.OriginalTitel = f.originalTitle->text();
    v.ProduktionsÅr = f.year->text();
    v.FilmLängd = f.runtime->text();
    v.InköpsPris = m.price->text();
    v.Rum = m.room->text();
    v.Plats = m.place->text();
    v.Hylla = m.shelf->text();
    // Every combo goes through searchId, while the text fields are taken as typed.
    v.ÅldersgränsID = searchId(f.ageLimit);
    v.DubbadID = searchId(i.dubbed);
    v.BandTypID = searchId(i.tapeType);
    v.BandLängdID = searchId(i.tapeLength);
    v.PersonID = searchId(m_loanPage->borrower);
    v.RegionID = searchId(f.region);
    v.BildformatID = searchId(i.pictureFormat);
    v.LjudformatID = searchId(i.soundFormat);
    v.MediaFilID = searchId(f.mediaFile);
    v.MediaCodecID = searchId(f.mediaCodec);
    v.MediaTypID = searchId(f.media);
    return v;
}

// Showing and clearing

bool DetailPane::loadFilm(qint32 filmNr) {
    // The record is loaded into a new Film first, so a number that does not exist leaves the shown
    // movie in m_film untouched.
    auto film = std::make_unique<Film>(m_db);
    if (!film->Finns(filmNr))
        return false;
    m_film = std::move(film);
    return true;
}

void DetailPane::VisaFilm() {
    // The quiet guard lasts to the end of the method, while the binder and the field rules fill
    // the controls.
    const auto quiet = m_controls->quiet();
    m_binder->show(*m_film);
    m_infoPage->applyRecordingRule();
    // HandleRecordingSpeed and applyMediaEnabling read the original checkbox and the media name,
    // so they must follow m_binder->show.
    HandleRecordingSpeed();
    onLentToggled(false);
    applyMediaEnabling();
    loadChildLists();
    m_covers->showMovie(*m_film);
    // While this snapshot is non-empty, editing the title leaves the original title alone (see
    // onTitleEdited).
    m_originalOnTitleFocus = m_film->OriginalTitel().trimmed();
    m_controls->rememberShown();
}

void DetailPane::RensaForm() {
    // The scope guard restores the cursor on every exit, including an exception during the reset.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    m_film = std::make_unique<Film>(m_db);
    // Being new makes HandleRecordingSpeed pick speed button 0 whenever the speed buttons apply.
    m_film->setNy(true);
    {
        const auto quiet = m_controls->quiet();
        m_controls->clearAll();
        m_imdbPage->clear();
        m_covers->clear();
        // The region list has no blank entry; its first row is a real region.
        m_filmPage->region->setCurrentIndex(-1);
        for (QTreeWidget* list : {m_filmPage->cast, m_filmPage->credits, m_filmPage->genres})
            list->clear();
        m_controls->forgetFocus();
        // Empty child lists replace the old ones, so the previous movie's cast, credits, subtitles
        // and languages do not carry over.
        m_actors = std::make_unique<Actors>(m_db);
        m_credits = std::make_unique<Credits>(m_db);
        m_subtitles = std::make_unique<Undertexter>(m_db);
        m_spoken = std::make_unique<SpokenLanguages>(m_db);
        // Number 0 stands until SättDefaultVärden computes the next free number, which it does
        // only when the database is open.
        m_binder->setMovieNumber(0);
        m_filmPage->mediaFile->clear();
        m_filmPage->mediaCodec->clear();
        SättDefaultVärden();
        onLentToggled(false);
        m_infoPage->applyRecordingRule();
        applyMediaEnabling();
        m_originalOnTitleFocus.clear();
        m_controls->rememberShown();
    }
    showTab(TabFilm);
}

void DetailPane::SättDefaultVärden() {
    if (m_db.isOpen())
        m_binder->setMovieNumber(m_film->CalculateNextAvailableMovieNr());
    const QString format = setting("FormatPAL", "P");
    // FormatPAL picks the format button: N gives 1, S gives 2, and P or any other value gives 0.
    m_infoPage->format->button(format == u"N" ? 1 : format == u"S" ? 2 : 0)->setChecked(true);
    for (auto scale : {GradesPage::Scale::Grade, GradesPage::Scale::Quality, GradesPage::Scale::SoundQuality})
        m_gradesPage->setGrade(scale, 0, true);
    m_miscPage->color->button(0)->setChecked(true);
    m_infoPage->original->setChecked(true);
    // The original checkbox was just set, so this leaves every speed button disabled, whatever the
    // media.
    HandleRecordingSpeed();
    const auto selectText = [](QComboBox* c, const QString& text) {
        if (text.isEmpty())
            return;
        // The search starts at row 1, so the first row is never chosen; an empty or unmatched
        // setting leaves the current selection as it is.
        for (int i = 1; i < c->count(); ++i) {
            if (c->itemText(i) == text) {
                c->setCurrentIndex(i);
                return;
            }
        }
    };
    selectText(m_filmPage->media, setting("DefaultMedia", ""));
    selectText(m_infoPage->pictureFormat, setting("DefaultPictureFormat", ""));
    m_filmPage->online->setChecked(true);
    m_filmPage->newFlag->setChecked(false);
}

// Copying back

void DetailPane::OverforInfoTillObjektet() {
    const auto quiet = m_controls->quiet();
    // The binder copies the fields; the two cover paths and the movie path come from the cover
    // panel, and the print fields are rebuilt last.
    m_binder->read(*m_film);
    m_film->setOmslagSökväg1(m_covers->storedCover(0));
    m_film->setOmslagSökväg2(m_covers->storedCover(1));
    m_film->setMoviePath(m_covers->moviePath());
    OverforInfoTillObjektet_ForUtskrift();
}

void DetailPane::OverforInfoTillObjektet_ForUtskrift() {
    QStringList cast;
    for (const Actor& a : *m_actors)
        cast << a.ActNamn;
    m_film->setSkådespelare(cast.join(QStringLiteral(", ")));
    // Names of one credit type are joined with ", ", and a type with no credits gives an empty
    // string; types 1, 2, 3 and 10 go to setRegissör, setProducent, setCret3 and setCret10.
    const auto byType = [this](qint32 type) {
        QStringList names;
        for (const Credit& c : *m_credits) {
            if (c.CreditTypeID == type)
                names << c.CreditedPeopleName;
        }
        return names.join(QStringLiteral(", "));
    };
    m_film->setRegissör(byType(1));
    m_film->setProducent(byType(2));
    m_film->setCret3(byType(3));
    m_film->setCret10(byType(10));
}

bool DetailPane::KollaFält() {
    QString message;
    // firstInvalid fills message and returns the first failing box; null means every field passes.
    QWidget* box = m_binder->firstInvalid(message);
    if (!box)
        return true;
    Prompter::current().message(message);
    // The box lies inside at most one page, so at most one tab is switched to before the box gets
    // focus.
    for (int i = 0; i < m_tabs->count(); ++i) {
        if (m_tabs->widget(i)->isAncestorOf(box))
            showTab(i);
    }
    box->setFocus();
    return false;
}

// Names for the list row

QString DetailPane::borrowerName() const {
    return m_loanPage->borrower->currentText().trimmed();
}
QString DetailPane::regionName() const {
    // An index of -1, as RensaForm sets, yields an empty name whatever the combo shows.
    return m_filmPage->region->currentIndex() >= 0 ? m_filmPage->region->currentText() : QString();
}
QString DetailPane::mediaTypeName() const {
    return m_filmPage->mediaName();
}
QString DetailPane::mediaFileName() const {
    return m_filmPage->mediaFile->currentText().trimmed();
}
QString DetailPane::mediaCodecName() const {
    return m_filmPage->mediaCodec->currentText().trimmed();
}

// Tabs

void DetailPane::showTab(int i, bool focusField) {
    m_tabs->setCurrentIndex(i);
    if (!focusField)
        return;
    // The table follows the Tab enum but has no entry for TabIMDb, so showTab(TabIMDb, true) only
    // switches tabs; a disabled first field is not focused.
    QWidget* const first[] = {m_filmPage->title,         m_infoPage->recording->button(0),
                              m_gradesPage->recommended, m_loanPage->lent,
                              m_miscPage->room,          m_featuresPage->features};
    if (i >= 0 && i < int(std::size(first)) && first[i]->isEnabled())
        first[i]->setFocus();
}

void DetailPane::focusTitle() {
    showTab(TabFilm);
    m_filmPage->title->setFocus();
}

// Edit tracking and field behaviours

void DetailPane::markEdited() {
    // Edits count only while the pane is active and the title is not blank, so changes before a
    // new movie has a title emit nothing.
    if (m_controls->active() && !m_filmPage->title->text().trimmed().isEmpty())
        emit edited();
}

bool DetailPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_filmPage->title && event->type() == QEvent::FocusIn)
        m_originalOnTitleFocus = m_filmPage->originalTitle->text().trimmed();
    return QWidget::eventFilter(watched, event);
}

void DetailPane::onTitleEdited(const QString& text) {
    emit titleChanged(text);
    m_imdbPage->search->setText(text);
    // Example: a new movie has an empty snapshot, so typing Alien as the title also sets the
    // original title to Alien, unless OrgtitelFranFilmnamn is 0; a shown movie with an original
    // title keeps it.
    if (m_controls->active() && m_originalOnTitleFocus.isEmpty() &&
        setting("OrgtitelFranFilmnamn", "1") != u"0")
        m_filmPage->originalTitle->setText(text);
}

void DetailPane::onLentToggled(bool userAction) {
    LoanPage& loan = *m_loanPage;
    const bool lent = loan.lent->isChecked();
    m_controls->setEnabledWithLabel(loan.borrower, lent);
    m_controls->setEnabledWithLabel(loan.lentDate, lent);
    if (!userAction)
        return;
    // Unchecking clears the borrower and the date; checking again restores the stored ones,
    // quietly, but only when the movie has a PersonID.
    if (!lent) {
        loan.borrower->setCurrentIndex(0);
        loan.borrower->setEditText(QString());
        loan.lentDate->clear();
    } else if (m_film->PersonID() != 0) {
        const auto quiet = m_controls->quiet();
        selectById(loan.borrower, m_film->PersonID());
        loan.lentDate->setText(m_film->UtlåningsDatum());
    }
}

void DetailPane::HandleRecordingSpeed() {
    QButtonGroup* speed = m_infoPage->speed;
    // Speed applies only to a VHS movie not marked original; the group is cleared first, so for
    // any other case no speed stays chosen.
    const bool vhs = mediaTypeName() == MediaRules::VHS && !m_infoPage->original->isChecked();
    clearGroup(speed);
    for (QAbstractButton* b : speed->buttons())
        b->setEnabled(vhs);
    if (vhs)
        speed->button(m_film->Ny() || m_film->ShortPlay() ? 0 : 1)->setChecked(true);
}

void DetailPane::applyMediaEnabling() {
    const QString media = mediaTypeName();
    m_controls->setEnabledWithLabel(m_filmPage->region, MediaRules::hasRegion(media));
    // Tape fields stay enabled for VHS, for media that MediaRules::keepsTapeFields accepts, and
    // when no media is chosen.
    const bool tape = media == MediaRules::VHS || MediaRules::keepsTapeFields(media) || media.isEmpty();
    m_controls->setEnabledWithLabel(m_infoPage->tapeLength, tape);
    m_controls->setEnabledWithLabel(m_infoPage->tapeType, tape);
}

void DetailPane::onMediaActivated() {
    const QString media = mediaTypeName();
    const auto quiet = m_controls->quiet();
    InfoPage& info = *m_infoPage;
    // Switching to VHS restores the movie's stored tape length and type. A media that does not
    // keep tape fields resets them to row 0 with empty edit text. Any other media leaves them as
    // they are.
    if (media == MediaRules::VHS) {
        HandleRecordingSpeed();
        selectById(info.tapeLength, m_film->BandLängdID());
        selectById(info.tapeType, m_film->BandTypID());
    } else if (!MediaRules::keepsTapeFields(media)) {
        HandleRecordingSpeed();
        info.tapeLength->setCurrentIndex(0);
        info.tapeType->setCurrentIndex(0);
        info.tapeType->setEditText(QString());
    }
    // The film page's media-dependent lists are refilled for the new media before
    // applyMediaEnabling runs.
    m_filmPage->loadMediaLists(m_db);
    applyMediaEnabling();
}

} // namespace kestrova
