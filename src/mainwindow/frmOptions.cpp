/*
 * Builds and runs the options dialog. Per-user switches and texts go to the "Settings" section of
 * the settings store. Custom field captions and the default cover and movie folders go to the
 * collection's System row. The constructor builds both pages, names and connects every control,
 * then loads the current values. OK runs SaveSettings: it first validates the service address,
 * then stores each group, writing only values that differ from what is stored. It then calls the
 * main window hooks needed for what changed.
 */
#include "mainwindow/frmOptions.h"

#include "TextIds.h"
#include "mainwindow/Icons.h"
#include "mainwindow/MediaPlayer.h"
#include "mainwindow/detail/PaneControls.h"
#include "model/LookupRecord.h"
#include "model/Media.h"
#include "model/System.h"
#include "online/ServiceRequest.h"
#include "store/Database.h"
#include "store/Felrapport.h"
#include "store/Prompter.h"
#include "store/Settings.h"
#include "store/TextTable.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kestrova {

namespace {

// The settings section that every read and store in this file uses.
const QString kSettings = QStringLiteral("Settings");
using Icon = Prompter::Icon;

// The switches kept in the settings store, with the default a reader assumes when none is stored.
const struct Switch {
    // A Check enum value. Its position in m_chk is independent of its position in this table.
    frmOptions::Check check;
    const char* key;
    const char* defaultValue;
} kSwitches[] = {
    {frmOptions::OrgTitle, "OrgtitelFranFilmnamn", "1"},
    {frmOptions::AutoStart, "AutoStartProjekt", "0"},
    {frmOptions::AppendRegion, "AppendRegionToDVD", "1"},
    {frmOptions::DontIncludeMedia, "DontIncludeMediaInFastSearch", "1"},
    {frmOptions::ZemaDefault, "ZEMAURLDefault", "0"},
    {frmOptions::UseGridlines, "UseGridlines", "1"},
    {frmOptions::AutoBackup, "AutoBackup", "0"},
    {frmOptions::ForceFirst, "ForceFirstAvailable", "0"},
    {frmOptions::ShowTooltips, "ShowTooltips", "1"},
    {frmOptions::AlfaNumeric, "AlfanumericMovieNoSorting", "0"},
};

// Every Check value from OrgTitle to AutoBackup has a row in kSwitches. A Check added without a
// row would reach Q_UNREACHABLE here.
const Switch& switchOf(frmOptions::Check check) {
    for (const Switch& s : kSwitches) {
        if (s.check == check)
            return s;
    }
    Q_UNREACHABLE();
}

// Reads through the store with the given default, so an absent key comes back as the default, not
// as empty.
QString read(const char* key, const char* defaultValue = "") {
    return Settings::read(kSettings, QString::fromLatin1(key), QString::fromLatin1(defaultValue));
}

bool isOn(frmOptions::Check check) {
    const Switch& s = switchOf(check);
    // Only the exact text "1" counts as on. Any other stored text reads as off.
    return read(s.key, s.defaultValue) == u"1";
}

// Written only when it differs from what a reader gets now: an OK without changes leaves the store
// as it was.
void store(const char* key, const QString& value, const char* defaultValue = "") {
    // The comparison uses the same default a reader would get. Saving a value equal to that
    // default on an absent key therefore writes nothing.
    if (read(key, defaultValue) != value)
        Settings::save(kSettings, QString::fromLatin1(key), value);
}

void storeSwitch(frmOptions::Check check, bool on) {
    const Switch& s = switchOf(check);
    store(s.key, on ? QStringLiteral("1") : QStringLiteral("0"), s.defaultValue);
}

QString comboText(const QComboBox* combo) {
    // Index 0 is the combo's "none" entry. Choosing it, or having no selection at -1, yields an
    // empty string, and anything else is trimmed.
    return combo->currentIndex() > 0 ? combo->currentText().trimmed() : QString();
}

void selectText(QComboBox* combo, const QString& text) {
    // Starts at the "none" entry, so an empty or unknown stored text leaves nothing chosen.
    combo->setCurrentIndex(0);
    if (text.isEmpty())
        return;
    // Item 0 is skipped because it is the "none" entry. Only an exact match selects an item.
    for (int i = 1; i < combo->count(); ++i) {
        if (combo->itemText(i) == text) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

} // namespace

frmOptions::frmOptions(Database& db, MainWindowHooks hooks, QWidget* parent)
    : QDialog(parent), m_db(db), m_hooks(std::move(hooks)) {
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(HämtaText(Txt::Options));
    setModal(true);
    auto* v = new QVBoxLayout(this);
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("tabOptions"));
    // Page 0 is the editor page and page 1 the defaults page, as showPage and checkServiceAddress
    // assume.
    m_tabs->addTab(buildEditorPage(), QStringLiteral("&Editor"));
    m_tabs->addTab(buildDefaultsPage(), QStringLiteral("&Defaults"));
    m_tabs->widget(0)->setObjectName(QStringLiteral("fraOptions_EDITOR"));
    m_tabs->widget(1)->setObjectName(QStringLiteral("fraOptions_DEFAULTS"));
    v->addWidget(m_tabs);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("&OK"));
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(Icons::themed("dialog-cancel", "exit"), QStringLiteral("&Cancel"));
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    v->addLayout(buttons);
    // OK does not close the dialog directly. SaveSettings calls accept itself, so a rejected
    // service address keeps the dialog open.
    connectReported(ok, &QPushButton::clicked, this, QStringLiteral("frmOptions_SaveSettings"),
                    &frmOptions::SaveSettings);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // This must follow both page builders, because it names every entry of m_chk and m_txt and
    // would dereference any null entry left unbuilt.
    connectControls();
    // Loading happens after the signals are connected. Texts set here can therefore trigger
    // onUrlEdited through textChanged.
    runReported(QStringLiteral("frmOptions_Form_Load"), [this] { LoadSettings(); });
    showPage(0);
}

// Building

QWidget* frmOptions::buildEditorPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    // The order of the check boxes on the page. ZemaDefault, DontIncludeMedia and AutoBackup are
    // created elsewhere.
    const struct {
        Check check;
        QString caption;
    } checks[] = {
        {OrgTitle, HämtaText(Txt::OriginaltitleTakenFromTheFieldFilmtitle)},
        {AutoStart, HämtaText(Txt::AutomaticallyStartLastDatabaseOnStartup)},
        {AppendRegion, HämtaText(Txt::AppendRegionToDVDInMovie)},
        {ShowTooltips, QStringLiteral("Show tooltips on input fields")},
        {UseGridlines, QStringLiteral("Use gridlines")},
        {AlfaNumeric, QStringLiteral("Alfa-numeric sorting on Movie #")},
        {ForceFirst, QStringLiteral("Force movie ID to first unused number")},
    };
    for (const auto& c : checks) {
        m_chk[c.check] = new QCheckBox(c.caption);
        v->addWidget(m_chk[c.check]);
    }
    auto* url = new QGridLayout;
    m_txt[ZemaUrl] = new QLineEdit;
    m_txt[ZemaUrl]->setPlaceholderText(QStringLiteral("https://movies.example.org"));
    auto* urlLabel = new QLabel(QStringLiteral("Alternative ZEMA URL"));
    urlLabel->setBuddy(m_txt[ZemaUrl]);
    url->addWidget(urlLabel, 0, 0);
    url->addWidget(m_txt[ZemaUrl], 0, 1);
    m_chk[ZemaDefault] = new QCheckBox(QStringLiteral("Use this ZEMA URL as default"));
    url->addWidget(m_chk[ZemaDefault], 1, 1);
    v->addLayout(url);
    v->addWidget(buildCustomCaptions());
    v->addStretch();
    return page;
}

QWidget* frmOptions::buildCustomCaptions() {
    auto* box = new QGroupBox(QStringLiteral("Custom fields"));
    auto* g = new QGridLayout(box);
    // The six caption boxes fill a grid of three rows and two column pairs. For example, i = 4
    // goes to row 1, with its label in column 2 and its box in column 3.
    for (int i = 0; i < 6; ++i) {
        QLineEdit* e = m_txt[size_t(Custom1 + i)] = new QLineEdit;
        e->setMaxLength(20);
        // Only these caption boxes get the focus filter that selects their whole text.
        e->installEventFilter(this);
        auto* label = new QLabel(QStringLiteral("Custom field %1 caption").arg(i + 1));
        label->setBuddy(e);
        g->addWidget(label, i % 3, (i / 3) * 2);
        g->addWidget(e, i % 3, (i / 3) * 2 + 1);
    }
    return box;
}

// The box argument is a Text index into m_txt. The media player row gets a Search button; every
// other row gets a browse button named by browseNr.
void frmOptions::addFolderRow(QGridLayout* grid, int row, const QString& caption, int box, int browseNr) {
    m_txt[size_t(box)] = new QLineEdit;
    auto* label = new QLabel(caption);
    label->setBuddy(m_txt[size_t(box)]);
    const bool player = box == MediaPlayerBox;
    auto* button = new QPushButton(player ? QStringLiteral("Search") : QStringLiteral("..."));
    button->setObjectName(player ? QStringLiteral("cmdSearchPlayer")
                                 : QStringLiteral("cmdBrowse_%1").arg(browseNr));
    grid->addWidget(label, row, 0);
    grid->addWidget(m_txt[size_t(box)], row, 1);
    grid->addWidget(button, row, 2);
    if (player)
        connectReported(button, &QPushButton::clicked, this, QStringLiteral("frmOptions_cmdSearch_Click"),
                        &frmOptions::searchPlayer);
    else
        connectReported(button, &QPushButton::clicked, this, QStringLiteral("frmOptions.cmdBrowse_Click"),
                        [this, box] { browse(box); });
}

QWidget* frmOptions::buildDefaultsPage() {
    auto* page = new QWidget;
    auto* g = new QGridLayout(page);
    int row = 0;
    m_pictureFormat = new QComboBox;
    m_media = new QComboBox;
    // Each combo takes one full row, spanning columns 1 and 2, beside its label.
    for (auto [combo, caption] :
         {std::pair{m_pictureFormat, "Default Picture format"}, std::pair{m_media, "Default Media"}}) {
        auto* label = new QLabel(QString::fromLatin1(caption));
        label->setBuddy(combo);
        g->addWidget(label, row, 0);
        g->addWidget(combo, row++, 1, 1, 2);
    }
    m_chk[DontIncludeMedia] =
        new QCheckBox(QStringLiteral("Don't include Media when performing a Fast Search (recommended)."));
    g->addWidget(m_chk[DontIncludeMedia], row++, 1, 1, 2);
    auto* formats = new QGroupBox(HämtaText(Txt::FormatDefault));
    auto* h = new QHBoxLayout(formats);
    m_format = new QButtonGroup(this);
    const char* const names[] = {"PAL", "NTSC", "SECAM"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(QString::fromLatin1(names[i]));
        b->setObjectName(QStringLiteral("optFormat_%1").arg(i));
        // The button ids 0, 1 and 2 stand for PAL, NTSC and SECAM, the same ids LoadSettings and
        // storeFormat map to "P", "N" and "S".
        m_format->addButton(b, i);
        h->addWidget(b);
    }
    h->addStretch();
    g->addWidget(formats, row++, 0, 1, 3);
    m_chk[AutoBackup] = new QCheckBox(QStringLiteral("Automatic backup"));
    g->addWidget(m_chk[AutoBackup], row++, 0, 1, 3);
    addFolderRow(g, row++, QStringLiteral("Backup path"), BackupPath, 0);
    addFolderRow(g, row++, QStringLiteral("Default cover path"), CoverPath, 1);
    addFolderRow(g, row++, QStringLiteral("Default movie path"), MoviePath, 2);
    addFolderRow(g, row++, QStringLiteral("Media Player"), MediaPlayerBox, 3);
    // Row now points past the last folder row. Stretching it keeps the rows packed at the top.
    g->setRowStretch(row, 1);
    g->setColumnStretch(1, 1);
    return page;
}

void frmOptions::connectControls() {
    // Object names follow the enum values. For example, AlfaNumeric, which is 5, becomes chkStd_5.
    for (int i = 0; i < CheckCount; ++i)
        m_chk[size_t(i)]->setObjectName(QStringLiteral("chkStd_%1").arg(i));
    for (int i = 0; i < TextCount; ++i)
        m_txt[size_t(i)]->setObjectName(QStringLiteral("txtStd_%1").arg(i));
    m_pictureFormat->setObjectName(QStringLiteral("cboStd_0"));
    m_media->setObjectName(QStringLiteral("cboStd_1"));
    connectReported(m_tabs, &QTabWidget::currentChanged, this, QStringLiteral("frmOptions_tabOptions_Click"),
                    &frmOptions::showPage);
    // activated fires only on a user choice, not on setCurrentIndex. loadCombos therefore sets the
    // media switch's state itself.
    connectReported(m_media, &QComboBox::activated, this, QStringLiteral("frmOptions_cboStd_Click"),
                    &frmOptions::onMediaChosen);
    connectReported(m_txt[ZemaUrl], &QLineEdit::textChanged, this, QStringLiteral("frmOptions_txtStd_Change"),
                    &frmOptions::onUrlEdited);
}

// Opening

void frmOptions::LoadSettings() {
    // The switches come from the store, with their table defaults. loadCombos may later clear
    // DontIncludeMedia again.
    for (const Switch& s : kSwitches)
        m_chk[s.check]->setChecked(isOn(s.check));
    m_txt[ZemaUrl]->setText(read("AlternativeZEMAURL"));
    // Called directly because setText emits no textChanged when the text is unchanged, for example
    // when it stays empty. The ZemaDefault box would then keep a stale enabled state.
    onUrlEdited();
    m_txt[BackupPath]->setText(read("BackupPath"));
    m_txt[MediaPlayerBox]->setText(read("MediaPlayer"));
    const QString format = read("FormatPAL", "P");
    // "N" selects NTSC and "S" selects SECAM. Any other text, including the default "P", selects
    // PAL.
    m_format->button(format == u"N" ? 1 : format == u"S" ? 2 : 0)->setChecked(true);
    System system(m_db);
    system.GetSystemParams();
    // These values come from the collection's System row, not from the settings store.
    const QString captions[] = {system.Custom1Caption(), system.Custom2Caption(), system.Custom3Caption(),
                                system.Custom4Caption(), system.Custom5Caption(), system.Custom6Caption()};
    for (int i = 0; i < 6; ++i)
        m_txt[size_t(Custom1 + i)]->setText(captions[i]);
    m_txt[CoverPath]->setText(system.DefaultCoverPath());
    m_txt[MoviePath]->setText(system.DefaultMoviePath());
    loadCombos();
}

void frmOptions::loadCombos() {
    // The combos are filled only with an open database. Otherwise they stay empty, and selectText
    // below leaves nothing chosen.
    if (m_db.isOpen()) {
        PaneWidgets::fillLookup(m_db, m_pictureFormat, LookupTables::Bildformat);
        Medium media(m_db);
        PaneWidgets::fillCombo(m_media, media.HämtaMediaTyp(), 0, 1, true);
    }
    selectText(m_pictureFormat, read("DefaultPictureFormat"));
    selectText(m_media, read("DefaultMedia"));
    // The fast-search switch means something only with a default media.
    const bool found = m_media->currentIndex() > 0;
    m_chk[DontIncludeMedia]->setEnabled(found);
    if (!found)
        m_chk[DontIncludeMedia]->setChecked(false);
}

// Behaviour

void frmOptions::showPage(int page) {
    // Setting the index that is already current does nothing, so a call from the tab's
    // currentChanged does not call this again.
    m_tabs->setCurrentIndex(page);
    (page == 0 ? static_cast<QWidget*>(m_chk[OrgTitle]) : m_pictureFormat)->setFocus();
}

void frmOptions::onMediaChosen() {
    // Choosing a media checks the switch by default. Choosing the "none" entry clears and disables
    // it.
    const bool chosen = m_media->currentIndex() > 0;
    m_chk[DontIncludeMedia]->setEnabled(chosen);
    m_chk[DontIncludeMedia]->setChecked(chosen);
}

void frmOptions::onUrlEdited() {
    const bool typed = !m_txt[ZemaUrl]->text().trimmed().isEmpty();
    // The default checkbox is offered only while an address is typed, and it is unchecked once the
    // box is blank.
    m_chk[ZemaDefault]->setEnabled(typed);
    if (!typed)
        m_chk[ZemaDefault]->setChecked(false);
}

void frmOptions::browse(int box) {
    QLineEdit* e = m_txt[size_t(box)];
    // The folder dialog opens at the typed path, or at the home folder when the box is blank.
    const QString start = e->text().trimmed().isEmpty() ? QDir::homePath() : e->text().trimmed();
    const QString chosen = Prompter::current().chooseFolder(QStringLiteral("Open a Folder"), start);
    // A cancelled folder dialog returns empty and leaves the box unchanged.
    if (chosen.isEmpty())
        return;
    // The cover folder gets its separator on OK, as a typed one does.
    e->setText(box == CoverPath ? chosen : System::folder(chosen));
}

void frmOptions::searchPlayer() {
    // An empty result means no player was found.
    const QString found = MediaPlayer::search();
    if (found.isEmpty()) {
        Prompter::current().message(QStringLiteral("No media player was found."));
        return;
    }
    m_txt[MediaPlayerBox]->setText(found);
    // A found player is saved at once, apart from OK, so Cancel afterwards does not undo it.
    Settings::save(kSettings, QStringLiteral("MediaPlayer"), found);
}

bool frmOptions::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        // After the focus change, which would otherwise place the cursor over the selection.
        if (auto* e = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, e, &QLineEdit::selectAll);
    }
    return QDialog::eventFilter(watched, event);
}

// OK

void frmOptions::SaveSettings() {
    // The service address is checked first, so nothing at all is stored while it is refused.
    if (!checkServiceAddress())
        return;
    // The previous values are read before storeSwitches writes them, because the comparisons below
    // need what was stored before.
    const bool regionBefore = isOn(AppendRegion);
    const bool tipsBefore = isOn(ShowTooltips);
    storeSwitches();
    storeBackupPath();
    applySorting();
    // ShowTooltips is stored here because storeSwitches does not store it.
    storeSwitch(ShowTooltips, m_chk[ShowTooltips]->isChecked());
    const bool region = m_chk[AppendRegion]->isChecked();
    // The hook runs only when the region setting really changed. It runs under a wait cursor
    // because it may take a while.
    if (region != regionBefore && m_hooks.setAppendRegion) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_hooks.setAppendRegion(region);
        QApplication::restoreOverrideCursor();
    }
    storeFormat();
    storeCollectionSettings();
    if (m_hooks.setGridlines)
        m_hooks.setGridlines(m_chk[UseGridlines]->isChecked());
    // The reminder appears only when the tooltip setting changed. Region, gridlines and sorting
    // are applied directly instead.
    if (m_chk[ShowTooltips]->isChecked() != tipsBefore)
        Prompter::current().message(
            QStringLiteral("Some changes requires you to restart Kestrova for them to take effect."));
    accept();
}

// The service address is used for the account's password: refused before anything is stored.
bool frmOptions::checkServiceAddress() {
    const QString url = m_txt[ZemaUrl]->text().trimmed();
    QString error;
    // An empty address always passes. Otherwise ServiceAddress::check decides and fills error with
    // the message shown below.
    if (url.isEmpty() || ServiceAddress::check(url, &error))
        return true;
    Prompter::current().message(error, Icon::Warning);
    // Switches back to the editor page, where the address box is, so the focus lands on a visible
    // control.
    m_tabs->setCurrentIndex(0);
    m_txt[ZemaUrl]->setFocus();
    return false;
}

void frmOptions::storeSwitches() {
    // The combo values are stored as their trimmed texts, and an empty string means no default.
    store("DefaultMedia", comboText(m_media));
    store("DefaultPictureFormat", comboText(m_pictureFormat));
    storeSwitch(OrgTitle, m_chk[OrgTitle]->isChecked());
    storeSwitch(AutoStart, m_chk[AutoStart]->isChecked());
    storeSwitch(AppendRegion, m_chk[AppendRegion]->isChecked());
    // Without a default media the switch is greyed out: what it shows then is not the user's choice.
    if (m_chk[DontIncludeMedia]->isEnabled())
        storeSwitch(DontIncludeMedia, m_chk[DontIncludeMedia]->isChecked());
    store("AlternativeZEMAURL", m_txt[ZemaUrl]->text().trimmed());
    storeSwitch(ZemaDefault, m_chk[ZemaDefault]->isChecked());
    storeSwitch(UseGridlines, m_chk[UseGridlines]->isChecked());
    // The player path is stored as typed, without trimming.
    store("MediaPlayer", m_txt[MediaPlayerBox]->text());
    storeSwitch(AutoBackup, m_chk[AutoBackup]->isChecked());
    storeSwitch(ForceFirst, m_chk[ForceFirst]->isChecked());
}

void frmOptions::storeBackupPath() {
    // Passing through System::folder makes the stored path match the form browse shows for it.
    const QString path = System::folder(m_txt[BackupPath]->text());
    store("BackupPath", path);
    // This only warns: the empty path is stored anyway, and OK still completes.
    if (m_chk[AutoBackup]->isChecked() && path.isEmpty())
        Prompter::current().message(QStringLiteral("Automatic backup is set, but there is no backup path."));
}

void frmOptions::applySorting() {
    const bool alfa = m_chk[AlfaNumeric]->isChecked();
    // Nothing to do when the box matches the stored value.
    if (alfa == isOn(AlfaNumeric))
        return;
    if (Prompter::current().ask(
            QStringLiteral("Changing 'Alfanumeric sorting on Movie #' will cause a reload of "
                           "your movie list.\nDo you want to continue?"),
            Prompter::defaultTitle(), Prompter::Buttons::YesNo, Icon::Question) != Prompter::Answer::Yes)
        return;
    // The reload clears the pane: its unsaved edits are asked about first, and kept on Cancel.
    if (m_hooks.confirmPaneEdits && !m_hooks.confirmPaneEdits())
        return;
    // Stored only after both questions are answered yes. Declining either leaves the old value
    // stored, so the next opening shows the old state again.
    storeSwitch(AlfaNumeric, alfa);
    if (m_hooks.reloadList)
        m_hooks.reloadList();
}

void frmOptions::storeFormat() {
    // 0 maps to "P" and 2 to "S". Every other id, including 1 for NTSC, maps to "N".
    const int format = m_format->checkedId();
    store("FormatPAL",
          format == 0   ? QStringLiteral("P")
          : format == 2 ? QStringLiteral("S")
                        : QStringLiteral("N"),
          "P");
}

void frmOptions::storeCollectionSettings() {
    System system(m_db);
    // When the System row cannot be read, none of the captions or folders are written.
    if (!system.GetSystemParams())
        return;
    // A copy taken before the setters run, so the comparison below can tell whether any of the
    // eight values changed.
    const System before = system;
    const auto caption = [this](int i) { return m_txt[size_t(Custom1 + i)]->text(); };
    system.setCustom1Caption(caption(0));
    system.setCustom2Caption(caption(1));
    system.setCustom3Caption(caption(2));
    system.setCustom4Caption(caption(3));
    system.setCustom5Caption(caption(4));
    system.setCustom6Caption(caption(5));
    system.setDefaultCoverPath(m_txt[CoverPath]->text());
    system.setDefaultMoviePath(m_txt[MoviePath]->text());
    const bool same = system.Custom1Caption() == before.Custom1Caption() &&
                      system.Custom2Caption() == before.Custom2Caption() &&
                      system.Custom3Caption() == before.Custom3Caption() &&
                      system.Custom4Caption() == before.Custom4Caption() &&
                      system.Custom5Caption() == before.Custom5Caption() &&
                      system.Custom6Caption() == before.Custom6Caption() &&
                      system.DefaultCoverPath() == before.DefaultCoverPath() &&
                      system.DefaultMoviePath() == before.DefaultMoviePath();
    // Unchanged values skip the write and both hooks.
    if (same)
        return;
    system.SaveSystemParams();
    // Runs after the save, so these hooks only see values that were actually written.
    if (m_hooks.collectionChanged)
        m_hooks.collectionChanged();
    if (m_hooks.applyCaptions)
        m_hooks.applyCaptions();
}

} // namespace kestrova
