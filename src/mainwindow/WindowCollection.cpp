/*
 * Connects the collection's file commands to the main window. Each command runs the store's
 * operation inside runReported under its own procedure name, passing the window's question object
 * so the store can ask and tell through dialogs. The outcome then goes to apply, which shows its
 * messages and reloads the window when a file was opened. The handlers set in the constructor
 * refresh the title, the Save command and the recent menu.
 */
#include "mainwindow/WindowCollection.h"

#include "store/Felrapport.h"
#include "store/Version.h"

namespace kestrova {

WindowCollection::WindowCollection(CollectionHost& host) : m_host(host), m_questions(&host) {
    setStateHandler([this] { UpdateStar(); });
    setRecentHandler([this] { UpdateRecentMenu(); });
}

QString WindowCollection::titleFor(const QString& name) {
    return QStringLiteral("QEL Software - Kestrova ") + Version::current() + QStringLiteral(" - [") + name +
           QStringLiteral("]");
}

bool WindowCollection::acquireInstanceLock() {
    return CollectionFile::acquireInstanceLock(m_questions);
}

void WindowCollection::UpdateStar() {
    // Before the first collection there is no name: the title only loses or gains its star.
    QString title = gstrDatabaseName.isEmpty() ? m_host.windowTitle() : titleFor(gstrDatabaseName);
    // The two-character " *" suffix is removed before deciding afresh, so repeated calls never
    // stack stars. For example, "... - [films] *" becomes "... - [films]" and only gets " *" back
    // while there are unsaved changes.
    if (title.endsWith(u'*'))
        title.chop(2);
    if (gblnDatabaseChanged)
        title += QStringLiteral(" *");
    // The title is set only when it differs from the current one.
    if (title != m_host.windowTitle())
        m_host.setWindowTitle(title);
    m_host.setSaveEnabled(gblnDatabaseChanged);
}

void WindowCollection::UpdateRecentMenu() {
    QList<RecentEntry> visible;
    for (const RecentFile& f : recentEntries())
        visible.append({f.slot, QStringLiteral("&%1  %2").arg(visible.size() + 1).arg(f.path), f.path});
    m_host.showRecentMenu(visible);
}

int WindowCollection::apply(const OpenOutcome& outcome) {
    m_questions.show(outcome);
    if (outcome.startNew)
        m_host.setInitNy();
    // A converted collection was reloaded by the conversion.
    if (outcome.status == OpenOutcome::Status::Opened)
        runReported(QStringLiteral("modFunktioner_Öppna_LaddaData"), [&] { m_host.reloadCollection(); });
    return resultOf(outcome);
}

bool WindowCollection::apply(const SaveOutcome& outcome) {
    m_questions.show(outcome);
    return outcome.status == SaveOutcome::Status::Saved;
}

void WindowCollection::New() {
    runReported(QStringLiteral("frmMain_mnuArkiv_Ny_Click"), [&] {
        const OpenOutcome outcome = newCollection(m_questions);
        m_questions.show(outcome);
        // Nothing is reloaded or cleared unless a new collection actually opened. The outcome's
        // messages have already been shown by then.
        if (outcome.status != OpenOutcome::Status::Opened)
            return;
        m_host.reloadCollection();
        m_host.clearForNewCollection();
    });
}

void WindowCollection::Open() {
    runReported(QStringLiteral("frmMain_mnuArkiv_Öppna_Click"), [&] { apply(open(m_questions)); });
}

int WindowCollection::OpenChosenFile(const QString& path) {
    int result = Refused;
    // result stays Refused unless apply runs to the end inside runReported.
    runReported(QStringLiteral("frmFileOpen_cmdOK_Click"),
                [&] { result = apply(openFile(path, m_questions)); });
    return result;
}

int WindowCollection::OpenRecent(int n) {
    int result = Refused;
    runReported(QStringLiteral("modFunktioner_OpenRecent"),
                [&] { result = apply(openRecent(n, m_questions)); });
    return result;
}

int WindowCollection::OpenRestored(const QString& path) {
    int result = Refused;
    runReported(QStringLiteral("frmZEMAbBackup_Restore"),
                [&] { result = apply(openRestored(path, m_questions)); });
    return result;
}

int WindowCollection::mnuRecent(int n) {
    int result = Refused;
    runReported(QStringLiteral("frmMain_mnuRecent_Click"),
                [&] { result = apply(openRecentAfterAsking(n, m_questions)); });
    return result;
}

void WindowCollection::Save() {
    runReported(QStringLiteral("frmMain_mnuArkiv_SparaProjekt_Click"), [&] { apply(save(m_questions)); });
}

bool WindowCollection::SaveAs() {
    bool saved = false;
    runReported(QStringLiteral("frmMain_mnuArkiv_SparaProjektSom_Click"),
                [&] { saved = apply(saveAs(m_questions)); });
    return saved;
}

bool WindowCollection::SaveAs(const QString& folder, const QString& typedName) {
    bool saved = false;
    runReported(QStringLiteral("frmMain_mnuArkiv_SparaProjektSom_Click"),
                [&] { saved = apply(saveAs(folder, typedName, m_questions)); });
    return saved;
}

bool WindowCollection::KollaOmSparaProjekt(const QString& message) {
    bool goOn = false;
    // Only a fatal error gets here: the save's own errors come back in its outcome.
    runReported(QStringLiteral("frmMain_mnuArkiv_SparaProjekt_Click"), [&] {
        const SaveOutcome outcome = saveBeforeLeaving(message, {}, m_questions);
        m_questions.show(outcome);
        goOn = outcome.mayGoOn();
    });
    return goOn;
}

} // namespace kestrova
