#pragma once

#include "online/Keyring.h"
#include "online/OnlineTransport.h"

#include <QString>
#include <memory>

namespace kestrova {

// Process-wide online session, for the whole run once set.
struct OnlineSession {
    static QString SessionID;
    static bool IsSupporter;
};

// The user's account with the online service: stored login, the user-manager operations and the
// session login. The login, real name, e-mail and user code live in the settings store (section
// "ZEMAb"); the password only in the keyring.
namespace OnlineAccount {

enum class Field { None, Name, EMail, Login, Password, Confirm };
enum class Icon { None, Information, Warning };

// What an operation tells the user: a message (empty for none), its icon, and the field to select
// and focus when the input was refused.
struct Result {
    bool ok = false;
    QString message;
    Icon icon = Icon::Information;
    Field field = Field::None;
};

struct Stored {
    bool exists = false;
    QString login, password, name, email;
};

// The keyring in use; tests install an in-memory one.
Keyring& keyring();
void setKeyring(std::unique_ptr<Keyring> keyring);
// False after a keyring refused the password: it is then kept for this run only.
bool keyringWorks();

Stored ReadUserLogin();
// False when the keyring refused (the password is then held for this run only).
bool StoreUserLogin(const QString& login, const QString& password);
void StoreUserInfo(const QString& name, const QString& email, qint32 userId);
// The user code of the stored account ("Y0"); empty without one.
QString userCode();

Result Register(const QString& name, const QString& email, const QString& login, const QString& password,
                const QString& confirm);
Result VerifyAndSave(const QString& login, const QString& password);
Result ForgotPassword(const QString& email);
Result ResendActivation(const QString& email);
// Forgets the stored login (the caller has asked the user first); false when there was none.
bool RemoveInfo();

struct Login {
    bool ok = false;
    bool upgradeNeeded = false;
    bool incorrect = false;
    bool guest = false;
    QString error; // transport or answer failure, for the status box
};
// Opens a session with the stored login, or with the shared guest account when allowed and no
// login is stored. Sets SessionID and, on success, IsSupporter from the answer.
Login ZEMAbLogin(bool allowGuest);

} // namespace OnlineAccount

} // namespace kestrova
