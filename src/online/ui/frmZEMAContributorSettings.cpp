/*
 * Dialog for the online account: seven radio options on the left, each showing one frame on the
 * right, with only one frame visible at a time. The constructor builds the options, then one frame
 * per option into m_frames, then the footer. Only after that does it read the stored login,
 * because showStoredLogin needs every frame and the current-user label. Each action button runs
 * its OnlineAccount call through runOperation, which disables the button and shows a wait cursor;
 * tell then shows the result and focuses the refused field. Whether a login is stored decides
 * which options are enabled: without one, user info, statistics and password change are off.
 */
#include "online/ui/frmZEMAContributorSettings.h"

#include "online/OnlineAccount.h"
#include "store/Felrapport.h"
#include "store/KestrovaError.h"
#include "store/Prompter.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <functional>
#include <map>

namespace kestrova {

namespace {

// Masked boxes keep their text untouched, so spaces in a password survive. All other boxes are
// trimmed on editingFinished.
QLineEdit* textBox(const char* name, bool masked = false) {
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    if (masked)
        e->setEchoMode(QLineEdit::Password);
    else // trimmed when the user leaves the box
        QObject::connect(e, &QLineEdit::editingFinished, e, [e] { e->setText(e->text().trimmed()); });
    return e;
}

QPushButton* button(const char* name, const QString& caption) {
    auto* b = new QPushButton(caption);
    b->setObjectName(QString::fromLatin1(name));
    // With autoDefault off, Enter in a box does not press one of the dialog's buttons.
    b->setAutoDefault(false);
    return b;
}

// Maps the account's icon kind to the prompter's. None, or any value not listed, gives no icon.
Prompter::Icon icon(OnlineAccount::Icon i) {
    switch (i) {
    case OnlineAccount::Icon::Warning:
        return Prompter::Icon::Warning;
    case OnlineAccount::Icon::Information:
        return Prompter::Icon::Information;
    case OnlineAccount::Icon::None:
        break;
    }
    return Prompter::Icon::None;
}

void setColour(QLabel* label, const QColor& c) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, c);
    label->setPalette(p);
}

} // namespace

frmZEMAContributorSettings::frmZEMAContributorSettings(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmZEMAContributorSettings"));
    setWindowTitle(QStringLiteral("ZEMAb User Manager"));
    QLayout* options = buildOptions();
    buildAccountFrames();
    buildMailFrames();
    buildInfoFrames();

    auto* frames = new QVBoxLayout;
    // Frames are stacked in option order, and all but the one showFrame picks are hidden, so they
    // share the right column.
    for (QWidget* f : m_frames)
        frames->addWidget(f);
    frames->addStretch();

    auto* top = new QHBoxLayout;
    top->addLayout(options);
    top->addLayout(frames, 1);

    auto* root = new QVBoxLayout(this);
    root->addLayout(top, 1);
    root->addLayout(buildFooter());
    showStoredLogin();
}

QLayout* frmZEMAContributorSettings::buildOptions() {
    const QString captions[OptionCount] = {QStringLiteral("I would like to register for free."),
                                           QStringLiteral("I would like to enter my login information."),
                                           QStringLiteral("I have forgot my login and/or password."),
                                           QStringLiteral("Please resend my activation link."),
                                           QStringLiteral("View user info."),
                                           QStringLiteral("View user statistics."),
                                           QStringLiteral("I would like to change my password.")};
    auto* options = new QVBoxLayout;
    for (int i = 0; i < OptionCount; ++i) {
        m_options[i] = new QRadioButton(captions[i]);
        m_options[i]->setObjectName(QStringLiteral("optStd_%1").arg(i));
        // Clicking an option shows its frame. showFrame also checks the radio, so calls from code
        // keep radio and frame in step.
        connect(m_options[i], &QRadioButton::clicked, this, [this, i] { showFrame(i); });
        options->addWidget(m_options[i]);
    }
    options->addStretch();
    return options;
}

void frmZEMAContributorSettings::makeFrame(int option, QLayout* content) {
    auto* w = new QWidget;
    // Frames are stored by option index, so showFrame toggles them by the same number as the
    // radio.
    w->setObjectName(QStringLiteral("fraStd_%1").arg(option));
    w->setLayout(content);
    w->hide();
    m_frames[option] = w;
}

QPushButton* frmZEMAContributorSettings::operationButton(const char* name, const QString& caption,
                                                         void (frmZEMAContributorSettings::*operation)()) {
    QPushButton* b = button(name, caption);
    // The click goes through connectReported under a name such as
    // "frmZEMAContributorSettings_cmdRegister_Click" and runs the member operation inside
    // runOperation.
    connectReported(b, &QPushButton::clicked, this,
                    QStringLiteral("frmZEMAContributorSettings_") + b->objectName() +
                        QStringLiteral("_Click"),
                    [this, b, operation] { runOperation(b, [this, operation] { (this->*operation)(); }); });
    return b;
}

// Register and Enter login.
void frmZEMAContributorSettings::buildAccountFrames() {
    m_name = textBox("txtName");
    m_email = textBox("txtEMail");
    m_login = textBox("txtLogin");
    // Password and confirmation are masked and, unlike the plain boxes, never trimmed.
    m_password = textBox("txtPassword", true);
    m_confirm = textBox("txtConfirmPassword", true);
    auto* reg = new QFormLayout;
    reg->addRow(QStringLiteral("Real name"), m_name);
    reg->addRow(QStringLiteral("E-mail"), m_email);
    reg->addRow(QStringLiteral("User name"), m_login);
    reg->addRow(QStringLiteral("Password"), m_password);
    reg->addRow(QStringLiteral("Confirm password"), m_confirm);
    reg->addRow(QString(), operationButton("cmdRegister", QStringLiteral("Register"),
                                           &frmZEMAContributorSettings::cmdRegister_Click));
    makeFrame(Register, reg);

    m_verifyLogin = textBox("txtVerifyLogin");
    m_verifyPassword = textBox("txtVerifyPassword", true);
    auto* verify = new QFormLayout;
    verify->addRow(QStringLiteral("Login name"), m_verifyLogin);
    verify->addRow(QStringLiteral("Password"), m_verifyPassword);
    verify->addRow(QString(), operationButton("cmdVerify", QStringLiteral("Verify and save"),
                                              &frmZEMAContributorSettings::cmdVerify_Click));
    makeFrame(EnterLogin, verify);
}

// Forgot and Resend: an e-mail address each.
void frmZEMAContributorSettings::buildMailFrames() {
    m_forgotEmail = textBox("txtForgotEMail");
    auto* forgot = new QFormLayout;
    forgot->addRow(QStringLiteral("E-mail address"), m_forgotEmail);
    forgot->addRow(QString(), operationButton("cmdForgot", QStringLiteral("Mail me my account information"),
                                              &frmZEMAContributorSettings::cmdForgot_Click));
    makeFrame(Forgot, forgot);

    m_resendEmail = textBox("txtResendEMail");
    auto* resend = new QFormLayout;
    resend->addRow(QStringLiteral("E-mail address"), m_resendEmail);
    resend->addRow(QString(), operationButton("cmdResend", QStringLiteral("Please resend my activation link"),
                                              &frmZEMAContributorSettings::cmdResend_Click));
    makeFrame(Resend, resend);
}

// User info, and the two options still to come.
void frmZEMAContributorSettings::buildInfoFrames() {
    m_infoName = textBox("txtInfoName");
    m_infoEmail = textBox("txtInfoEMail");
    m_infoLogin = textBox("txtInfoLogin");
    m_infoPassword = textBox("txtInfoPassword", true);
    // The info boxes only display the stored login. UpdateUserInfo fills them and cmdRemove
    // empties them.
    for (QLineEdit* e : {m_infoName, m_infoEmail, m_infoLogin, m_infoPassword})
        e->setReadOnly(true);
    auto* info = new QFormLayout;
    info->addRow(QStringLiteral("Real name"), m_infoName);
    info->addRow(QStringLiteral("E-mail"), m_infoEmail);
    info->addRow(QStringLiteral("Login name"), m_infoLogin);
    info->addRow(QStringLiteral("Password"), m_infoPassword);
    info->addRow(QString(), operationButton("cmdRemove", QStringLiteral("Remove login information"),
                                            &frmZEMAContributorSettings::cmdRemove_Click));
    makeFrame(UserInfo, info);

    // These two options get a placeholder frame because showFrame touches every entry of m_frames,
    // so each option needs one.
    for (int i : {Statistics, ChangePassword}) {
        auto* l = new QVBoxLayout;
        l->addWidget(new QLabel(QStringLiteral("Coming soon!")));
        l->addStretch();
        makeFrame(i, l);
    }
}

QLayout* frmZEMAContributorSettings::buildFooter() {
    auto* caption = new QLabel(QStringLiteral("Current user:"));
    m_currentUser = new QLabel;
    m_currentUser->setObjectName(QStringLiteral("lblCurrentUser"));
    auto* cmdClose = button("cmdClose", QStringLiteral("Close"));
    // Close just accepts the dialog.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cmdClose);
    bottom->addStretch();
    bottom->addWidget(caption);
    bottom->addSpacing(8);
    bottom->addWidget(m_currentUser);
    bottom->addSpacing(13);
    return bottom;
}

void frmZEMAContributorSettings::showStoredLogin() {
    // A non-empty stored login starts on the user info frame with the login option off. Otherwise
    // the register frame opens in the no-user state.
    const OnlineAccount::Stored stored = OnlineAccount::ReadUserLogin();
    if (!stored.login.isEmpty()) {
        showFrame(UserInfo);
        UpdateUserInfo(stored.login, stored.name, stored.email);
        m_options[UserInfo]->setChecked(true);
        m_options[EnterLogin]->setEnabled(false);
    } else {
        showNoUser();
        showFrame(Register);
        m_options[Register]->setChecked(true);
    }
}

QWidget* frmZEMAContributorSettings::frame(int option) {
    return m_frames[option];
}

// option must be 0 to OptionCount-1. The frame of every other option is hidden.
void frmZEMAContributorSettings::showFrame(int option) {
    for (int i = 0; i < OptionCount; ++i)
        m_frames[i]->setVisible(i == option);
    m_options[option]->setChecked(true);
}

void frmZEMAContributorSettings::showNoUser() {
    m_currentUser->setText(QStringLiteral("None"));
    // The label reads "None" in dark red until a login is stored.
    setColour(m_currentUser, QColor(192, 0, 0));
    for (int i : {UserInfo, Statistics, ChangePassword})
        m_options[i]->setEnabled(false);
    m_options[EnterLogin]->setEnabled(true);
}

void frmZEMAContributorSettings::UpdateUserInfo(const QString& login, const QString& name,
                                                const QString& email) {
    m_infoLogin->setText(login);
    // A fixed row of asterisks stands for the password; the real one is never put in this box.
    m_infoPassword->setText(QStringLiteral("**********"));
    m_infoName->setText(name);
    m_infoEmail->setText(email);
    m_currentUser->setText(login);
    // Green marks a stored login in the footer, against the red of showNoUser.
    setColour(m_currentUser, QColor(0, 128, 0));
}

// The network wait holds back user input; the button stays off and the pointer busy until done, also
// when the operation fails (its error is reported after both are back).
void frmZEMAContributorSettings::runOperation(QPushButton* b, const std::function<void()>& operation) {
    b->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard runs on return and also when the operation throws. Cursor and button therefore
    // come back before the exception reaches the report set up in operationButton.
    const auto restore = qScopeGuard([b] {
        QApplication::restoreOverrideCursor();
        b->setEnabled(true);
    });
    operation();
}

namespace {

// Shows what an operation said; a refused field is selected and focused.
void tell(const OnlineAccount::Result& r, const std::map<OnlineAccount::Field, QLineEdit*>& fields) {
    // Override cursors form a stack. One is popped so the message box shows a normal pointer, then
    // pushed again so the pop in runOperation's guard still balances.
    QApplication::restoreOverrideCursor();
    if (!r.message.isEmpty())
        Prompter::current().message(r.message, icon(r.icon));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Only a field that the result names and that this form passed in is selected and focused. Any
    // other field leaves the focus where it is.
    if (const auto it = fields.find(r.field); it != fields.end()) {
        it->second->selectAll();
        it->second->setFocus();
    }
}

} // namespace

void frmZEMAContributorSettings::cmdRegister_Click() {
    using F = OnlineAccount::Field;
    const auto r = OnlineAccount::Register(m_name->text(), m_email->text(), m_login->text(),
                                           m_password->text(), m_confirm->text());
    // The map pairs each account field with its box, so tell can point back at the box that was
    // refused.
    tell(r, {{F::Name, m_name},
             {F::EMail, m_email},
             {F::Login, m_login},
             {F::Password, m_password},
             {F::Confirm, m_confirm}});
}

void frmZEMAContributorSettings::cmdVerify_Click() {
    using F = OnlineAccount::Field;
    const QString login = m_verifyLogin->text();
    const auto r = OnlineAccount::VerifyAndSave(login, m_verifyPassword->text());
    // The result is shown whether or not it worked. Only on success does the form switch to the
    // stored user.
    tell(r, {{F::Login, m_verifyLogin}, {F::Password, m_verifyPassword}});
    if (!r.ok)
        return;
    // Name and e-mail come from the login read back after the save; the login shown is the one
    // just typed.
    const OnlineAccount::Stored stored = OnlineAccount::ReadUserLogin();
    UpdateUserInfo(login, stored.name, stored.email);
    // A verified login turns the login option off and the three user options on, the reverse of
    // showNoUser.
    m_options[EnterLogin]->setEnabled(false);
    for (int i : {UserInfo, Statistics, ChangePassword})
        m_options[i]->setEnabled(true);
    showFrame(UserInfo);
    // Both boxes are emptied so the password does not stay in the hidden frame.
    m_verifyLogin->clear();
    m_verifyPassword->clear();
}

void frmZEMAContributorSettings::cmdForgot_Click() {
    tell(OnlineAccount::ForgotPassword(m_forgotEmail->text()),
         {{OnlineAccount::Field::EMail, m_forgotEmail}});
}

void frmZEMAContributorSettings::cmdResend_Click() {
    tell(OnlineAccount::ResendActivation(m_resendEmail->text()),
         {{OnlineAccount::Field::EMail, m_resendEmail}});
}

void frmZEMAContributorSettings::cmdRemove_Click() {
    // With no stored login there is nothing to remove, and the click does nothing.
    if (OnlineAccount::ReadUserLogin().login.isEmpty())
        return;
    // As in tell, the wait cursor is popped around the question and pushed back afterwards,
    // keeping the stack balanced for runOperation.
    QApplication::restoreOverrideCursor();
    const auto answer =
        Prompter::current().ask(QStringLiteral("Are you sure you want to remove stored login information?"),
                                Prompter::defaultTitle(), Prompter::Buttons::YesNo, Prompter::Icon::Question);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Any answer but Yes leaves the stored login untouched.
    if (answer != Prompter::Answer::Yes)
        return;
    OnlineAccount::RemoveInfo();
    for (QLineEdit* e : {m_infoName, m_infoEmail, m_infoLogin, m_infoPassword})
        e->clear();
    // The same pop and push surround the confirmation message.
    QApplication::restoreOverrideCursor();
    Prompter::current().message(QStringLiteral("Stored login information removed!"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The form drops to the no-user state and shows the login frame, so a new login can be entered
    // at once.
    showNoUser();
    showFrame(EnterLogin);
}

} // namespace kestrova
