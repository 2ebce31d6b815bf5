/*
 * Offers online backup and restore of the collection file on two tabs, each verified either by the
 * stored user ID or by a typed login, password and confirmation. The constructor reads each tab's
 * verification choice from settings and the destructor writes it back. Upload and Restore first
 * build a Verification, then show a working indicator through the hooks while OnlineBackup runs,
 * and report its Outcome. Success closes the dialog. Restore also opens the restored file through
 * a hook and, when "Save as..." is chosen, hides itself and calls the saveAs hook.
 */
#include "online/ui/frmZEMAbBackup.h"

#include "online/OnlineAccount.h"
#include "online/Protocol.h"
#include "online/ServiceRequest.h"
#include "store/Felrapport.h"
#include "store/Prompter.h"
#include "store/Settings.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kestrova {

namespace {

// kOptionKeys[i] holds the verification choice for tab i (0 backup, 1 restore): "0" means stored
// ID and "1" means typed login.
const QString kSection = QStringLiteral("ZEMAb");
const char* const kOptionKeys[] = {"PreferedOnlineBackupOption", "PreferedOnlineRestoreOption"};
// Passed to the workingOpen hook to say which operation is running.
constexpr int kWorkingBackup = 3;
constexpr int kWorkingRestore = 4;

QString noUserIdMessage() {
    return QStringLiteral(
        "User ID can not be found. Please use the ZEMAb User Manager to add your login information.");
}

} // namespace

// Widgets of one tab; buildTab creates them all.
struct frmZEMAbBackup::Tab {
    QRadioButton* stored = nullptr;
    QRadioButton* typed = nullptr;
    QLineEdit* login = nullptr;
    QLineEdit* password = nullptr;
    QLineEdit* confirm = nullptr;
};

// initialTab is 1-based; any value other than 2 becomes 1, so 0 or 5 opens the backup tab.
frmZEMAbBackup::frmZEMAbBackup(Hooks hooks, int initialTab, QWidget* parent)
    : QDialog(parent), m_hooks(std::move(hooks)), m_initialTab(initialTab == 2 ? 2 : 1) {
    setObjectName(QStringLiteral("frmZEMAbBackup"));
    setWindowTitle(QStringLiteral("ZEMAb Online Backup"));
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("tabStd"));
    // Created before buildTab because its toggle lambdas capture references to these Tab objects,
    // and unique_ptr keeps their addresses fixed.
    for (int i = 0; i < 2; ++i)
        m_tab[i] = std::make_unique<Tab>();
    m_tabs->addTab(buildTab(*m_tab[0], 0, QStringLiteral("Upload KSV-file to ZEMAb")),
                   QStringLiteral("Online Backup"));
    m_tabs->addTab(buildTab(*m_tab[1], 1, QStringLiteral("Restore KSV-file from ZEMAb")),
                   QStringLiteral("Online Restore"));
    m_tabs->setCurrentIndex(m_initialTab - 1);
    auto* exit = new QPushButton(QStringLiteral("E&xit"));
    exit->setObjectName(QStringLiteral("cmdExit"));
    exit->setAutoDefault(false);
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    auto* root = new QVBoxLayout(this);
    root->addWidget(m_tabs);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    footer->addWidget(exit);
    root->addLayout(footer);
    // Without a user code the stored option is disabled and typed login is forced, whatever the
    // setting says.
    const bool hasId = !OnlineAccount::userCode().isEmpty();
    for (int i = 0; i < 2; ++i) {
        Tab& t = *m_tab[i];
        t.stored->setEnabled(hasId);
        // The default "0" means stored ID; only "1" selects typed login.
        const bool storedId = hasId && Settings::read(kSection, QString::fromLatin1(kOptionKeys[i]),
                                                      QStringLiteral("0")) != u"1";
        chooseVerification(t, storedId);
    }
}

// Saves each tab's current choice so the next opening shows it again.
frmZEMAbBackup::~frmZEMAbBackup() {
    for (int i = 0; i < 2; ++i)
        Settings::save(kSection, QString::fromLatin1(kOptionKeys[i]),
                       m_tab[i]->stored->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
}

QWidget* frmZEMAbBackup::buildTab(Tab& t, int index, const QString& action) {
    auto* page = new QWidget;
    const QString n = QString::number(index);
    t.stored = new QRadioButton(QStringLiteral("Verify with stored User ID"));
    // Object names run optVerify_0 and _1 for backup, and optVerify_2 and _3 for restore.
    t.stored->setObjectName(QStringLiteral("optVerify_%1").arg(index * 2));
    t.typed = new QRadioButton(QStringLiteral("Verify with login and password"));
    t.typed->setObjectName(QStringLiteral("optVerify_%1").arg(index * 2 + 1));
    // The verification and the restore's choice are two separate choices on one page.
    auto* verify = new QButtonGroup(page);
    verify->addButton(t.stored);
    verify->addButton(t.typed);
    t.login = new QLineEdit;
    t.login->setObjectName(QStringLiteral("txtLogin_") + n);
    t.password = new QLineEdit;
    t.password->setObjectName(QStringLiteral("txtPassword_") + n);
    t.password->setEchoMode(QLineEdit::Password);
    t.confirm = new QLineEdit;
    t.confirm->setObjectName(QStringLiteral("txtConfirm_") + n);
    t.confirm->setEchoMode(QLineEdit::Password);
    // Toggling fires for both radios; only the one switched on acts, so chooseVerification runs
    // once per click.
    connect(t.stored, &QRadioButton::toggled, this, [this, &t](bool on) {
        if (on)
            chooseVerification(t, true);
    });
    connect(t.typed, &QRadioButton::toggled, this, [this, &t](bool on) {
        if (on)
            chooseVerification(t, false);
    });
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Login"), t.login);
    form->addRow(QStringLiteral("Password"), t.password);
    form->addRow(QStringLiteral("Confirm"), t.confirm);
    auto* v = new QVBoxLayout(page);
    auto* note = new QLabel(
        QStringLiteral("This is a bandwidth demanding feature and is limited to ZEMAb Supporters."));
    note->setWordWrap(true);
    v->addWidget(note);
    v->addWidget(t.stored);
    v->addWidget(t.typed);
    v->addLayout(form);
    // Only the restore tab gets the choice of restore target, with "Restore as new database"
    // checked by default.
    if (index == 1) {
        m_asNew = new QRadioButton(QStringLiteral("Restore as new database"));
        m_asNew->setObjectName(QStringLiteral("optRestore_0"));
        m_asNew->setChecked(true);
        m_saveAs = new QRadioButton(QStringLiteral("Save as..."));
        m_saveAs->setObjectName(QStringLiteral("optRestore_1"));
        auto* restoreAs = new QButtonGroup(page);
        restoreAs->addButton(m_asNew);
        restoreAs->addButton(m_saveAs);
        v->addWidget(m_asNew);
        v->addWidget(m_saveAs);
    }
    auto* buttons = new QHBoxLayout;
    auto* support = new QPushButton(QStringLiteral("Support ZEMAb"));
    support->setObjectName(QStringLiteral("cmdSupport_") + n);
    support->setAutoDefault(false);
    connectReported(
        support, &QPushButton::clicked, this, QStringLiteral("frmZEMAbBackup_cmdSupport_Click"), [] {
            QString error;
            // On failure ServiceAddress::base fills error, which is shown as a warning instead of
            // opening the page.
            if (const auto base = ServiceAddress::base(&error))
                Prompter::current().openUrl(base->toString() + QLatin1String(Protocol::Path::SupporterPage));
            else
                Prompter::current().message(error, Prompter::Icon::Warning);
        });
    auto* go = new QPushButton(action);
    go->setObjectName(index == 0 ? QStringLiteral("cmdUpload") : QStringLiteral("cmdRestore"));
    go->setAutoDefault(false);
    connectReported(go, &QPushButton::clicked, this,
                    index == 0 ? QStringLiteral("frmZEMAbBackup_Upload")
                               : QStringLiteral("frmZEMAbBackup_Restore"),
                    index == 0 ? &frmZEMAbBackup::Upload : &frmZEMAbBackup::Restore);
    buttons->addWidget(support);
    buttons->addStretch(1);
    buttons->addWidget(go);
    v->addStretch(1);
    v->addLayout(buttons);
    return page;
}

// With the stored choice, the login fields are cleared and disabled. With typed login they are
// enabled and keep their text.
void frmZEMAbBackup::chooseVerification(Tab& t, bool storedId) {
    t.stored->setChecked(storedId);
    t.typed->setChecked(!storedId);
    for (QLineEdit* box : {t.login, t.password, t.confirm}) {
        if (storedId)
            box->clear();
        box->setEnabled(!storedId);
    }
}

// Shows a message and returns nothing when there is no user code (even for typed login), when
// login is empty, or when the password and confirmation differ. The stored choice skips the field
// checks. Fields are trimmed in place first, so "  bob " visibly becomes "bob".
std::optional<OnlineBackup::Verification> frmZEMAbBackup::verification(Tab& t) {
    if (OnlineAccount::userCode().isEmpty()) {
        Prompter::current().message(noUserIdMessage());
        return std::nullopt;
    }
    for (QLineEdit* box : {t.login, t.password, t.confirm})
        box->setText(box->text().trimmed());
    OnlineBackup::Verification who;
    who.storedId = t.stored->isChecked();
    if (who.storedId)
        return who;
    if (t.login->text().isEmpty()) {
        Prompter::current().message(QStringLiteral("Login must be filled in"));
        return std::nullopt;
    }
    if (t.password->text() != t.confirm->text()) {
        Prompter::current().message(QStringLiteral("Confirmed password mismatch"));
        return std::nullopt;
    }
    who.login = t.login->text();
    who.password = t.password->text();
    return who;
}

void frmZEMAbBackup::Upload() {
    const auto who = verification(*m_tab[0]);
    if (!who)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_hooks.workingOpen)
        m_hooks.workingOpen(kWorkingBackup);
    // The guard closes the indicator and restores the cursor on every exit. workingClose is also
    // called before the message so the indicator is gone while it shows, and the guard calls it
    // again on exit.
    const auto done = qScopeGuard([this] {
        if (m_hooks.workingClose)
            m_hooks.workingClose();
        QApplication::restoreOverrideCursor();
    });
    const OnlineBackup::Outcome outcome = OnlineBackup::backup(m_hooks.savedFile(), *who, m_hooks.progress);
    if (m_hooks.workingClose)
        m_hooks.workingClose();
    // A failure without the warning flag is shown with the information icon.
    Prompter::current().message(outcome.message, outcome.ok || !outcome.warning ? Prompter::Icon::Information
                                                                                : Prompter::Icon::Warning);
    if (outcome.ok)
        accept();
}

void frmZEMAbBackup::Restore() {
    const auto who = verification(*m_tab[1]);
    if (!who)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_hooks.workingOpen)
        m_hooks.workingOpen(kWorkingRestore);
    const auto done = qScopeGuard([this] {
        if (m_hooks.workingClose)
            m_hooks.workingClose();
        QApplication::restoreOverrideCursor();
    });
    const OnlineBackup::Outcome outcome = OnlineBackup::restore(*who, m_hooks.progress);
    if (m_hooks.workingClose)
        m_hooks.workingClose();
    if (!outcome.ok) {
        Prompter::current().message(outcome.message,
                                    outcome.warning ? Prompter::Icon::Warning : Prompter::Icon::Information);
        return;
    }
    // The restored file must open through the hook before the Save-as step runs; if it fails, the
    // dialog stays open.
    if (!m_hooks.openRestored(outcome.restoredFile)) {
        Prompter::current().message(QStringLiteral("Could not open restored file. Please try again."),
                                    Prompter::Icon::Warning);
        return;
    }
    // The dialog is hidden so the saveAs hook runs without it on screen; accept then closes it in
    // both cases.
    if (m_saveAs->isChecked()) {
        hide();
        m_hooks.saveAs();
    } else {
        Prompter::current().message(QStringLiteral("KSV-file was restored ok"));
    }
    accept();
}

} // namespace kestrova
