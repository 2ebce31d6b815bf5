#pragma once

#include <QDialog>
#include <array>
#include <functional>

class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace kestrova {

// "ZEMAb User Manager": register, enter and verify a login, have it mailed, have the activation
// link resent, view and remove the stored login. Seven options, each showing its own frame.
class frmZEMAContributorSettings : public QDialog {
    Q_OBJECT
public:
    explicit frmZEMAContributorSettings(QWidget* parent = nullptr);

    enum Option { Register, EnterLogin, Forgot, Resend, UserInfo, Statistics, ChangePassword, OptionCount };
    void showFrame(int option);

private:
    QWidget* frame(int option);
    QLayout* buildOptions();
    void makeFrame(int option, QLayout* content);
    // A button whose operation runs through runOperation and the error report.
    QPushButton* operationButton(const char* name, const QString& caption,
                                 void (frmZEMAContributorSettings::*operation)());
    void buildAccountFrames();
    void buildMailFrames();
    void buildInfoFrames();
    QLayout* buildFooter();
    void showStoredLogin();
    void runOperation(QPushButton* button, const std::function<void()>& operation);
    void UpdateUserInfo(const QString& login, const QString& name, const QString& email);
    void showNoUser();
    void cmdRegister_Click();
    void cmdVerify_Click();
    void cmdForgot_Click();
    void cmdResend_Click();
    void cmdRemove_Click();

    std::array<QRadioButton*, OptionCount> m_options{};
    std::array<QWidget*, OptionCount> m_frames{};
    QLineEdit *m_name, *m_email, *m_login, *m_password, *m_confirm;
    QLineEdit *m_verifyLogin, *m_verifyPassword, *m_forgotEmail, *m_resendEmail;
    QLineEdit *m_infoLogin, *m_infoPassword, *m_infoName, *m_infoEmail;
    QLabel* m_currentUser;
};

} // namespace kestrova
