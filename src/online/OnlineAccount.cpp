/*
 * Keeps the user's service account. Login, name, e-mail and the encoded user id live in the
 * settings section, and the password in a keyring. The session id and supporter flag live in
 * OnlineSession's static fields. Register, VerifyAndSave, ForgotPassword and ResendActivation
 * check input locally, send one request and turn the service's short text answer into a Result
 * with a message, an icon and the field to focus. VerifyAndSave stores the login; ZEMAbLogin later
 * reads it back, or uses guest credentials, and sets the session id other calls rely on.
 */
#include "online/OnlineAccount.h"

#include "online/Encoders.h"
#include "online/OnlineXml.h"
#include "online/Protocol.h"
#include "online/ServiceRequest.h"
#include "store/Settings.h"
#include "store/Windows1252.h"

namespace kestrova {

// Empty until ZEMAbLogin succeeds; VerifyAndSave and RemoveInfo clear it again.
QString OnlineSession::SessionID;
bool OnlineSession::IsSupporter = false;

namespace OnlineAccount {

namespace {

const QString kSection = QStringLiteral("ZEMAb");
const QString kLogin = QStringLiteral("Login");
const QString kName = QStringLiteral("Name");
const QString kEMail = QStringLiteral("EMail");
// Holds what StoreUserInfo writes from Online::EncodeUserID; userCode returns it unchanged.
const QString kUserCode = QStringLiteral("Y0");

// A function-local static so setKeyring can swap the implementation while keyring() keeps
// returning whichever is current.
std::unique_ptr<Keyring>& keyringSlot() {
    static std::unique_ptr<Keyring> k = std::make_unique<SystemKeyring>();
    return k;
}
// Where the password stays when the keyring will not take it: this run only.
MemoryKeyring& runKeyring() {
    static MemoryKeyring k;
    return k;
}
// Set when a keyring write fails and cleared by setKeyring. While it is set, ReadUserLogin reads
// only from the run keyring.
bool& keyringFailed() {
    static bool failed = false;
    return failed;
}

// Keyed per login, so StoreUserLogin and RemoveInfo can remove exactly the entry of a given login.
QString passwordKey(const QString& login) {
    return QStringLiteral("ZEMAb password of ") + login;
}

// Defaults to an information icon, no field and not ok; only the success paths pass ok as true.
Result say(const QString& message, Icon icon = Icon::Information, Field field = Field::None,
           bool ok = false) {
    return Result{ok, message, icon, field};
}

Result refused(const QString& error) {
    return say(error, Icon::Warning);
}

// Only checks that both '@' and '.' appear somewhere, so "a.b@c" passes.
std::optional<Result> checkEmail(const QString& email) {
    if (email.isEmpty())
        return say(QStringLiteral("You must enter e-mail"), Icon::Information, Field::EMail);
    if (!email.contains(QLatin1Char('@')) || !email.contains(QLatin1Char('.')))
        return say(QStringLiteral("Invalid e-mail!"), Icon::Information, Field::EMail);
    return std::nullopt;
}

// A text answer, or the message that tells why there is none.
std::optional<QString> textGet(const ServiceRequest& request, QString* error) {
    const auto url = request.url(error);
    if (!url)
        return std::nullopt;
    const auto reply = OnlineTransport::get(*url, OnlineTransport::Kind::Text);
    if (!reply.ok) {
        *error = reply.error;
        return std::nullopt;
    }
    return Windows1252::decode(reply.body);
}

QByteArray requestData(const Online::Fields& fields, Protocol::Offsets offsets) {
    return Online::EncodeRequestData(Online::joinFields(fields), offsets);
}

// Example: (3, 'X') gives "X3".
QString removedKeys(int i, QChar chain) {
    return QString(chain) + QString::number(i);
}

} // namespace

Keyring& keyring() {
    return *keyringSlot();
}

// Clears the failure flag so the new keyring is tried again. Passwords already held in the run
// keyring stay there.
void setKeyring(std::unique_ptr<Keyring> k) {
    keyringSlot() = std::move(k);
    keyringFailed() = false;
}

bool keyringWorks() {
    return !keyringFailed();
}

// Without a stored login no password is looked up and `exists` stays false. A keyring that has no
// entry falls back to the run keyring. `exists` also needs a non-empty password.
Stored ReadUserLogin() {
    Stored s;
    s.login = Settings::read(kSection, kLogin);
    s.name = Settings::read(kSection, kName);
    s.email = Settings::read(kSection, kEMail);
    if (s.login.isEmpty())
        return s;
    auto password =
        keyringFailed() ? runKeyring().read(passwordKey(s.login)) : keyring().read(passwordKey(s.login));
    if (!password)
        password = runKeyring().read(passwordKey(s.login));
    s.password = password.value_or(QString());
    s.exists = password.has_value() && !s.password.isEmpty();
    return s;
}

bool StoreUserLogin(const QString& login, const QString& password) {
    const QString old = Settings::read(kSection, kLogin);
    // On a change of login, the old login's password is removed from both keyrings so it does not
    // linger.
    if (!old.isEmpty() && old != login) {
        keyring().remove(passwordKey(old));
        runKeyring().remove(passwordKey(old));
    }
    Settings::save(kSection, kLogin, login);
    // After a successful write, any copy held in memory is dropped. A false result means the
    // password lasts only for this run.
    if (keyring().write(passwordKey(login), password)) {
        runKeyring().remove(passwordKey(login));
        return true;
    }
    keyringFailed() = true;
    runKeyring().write(passwordKey(login), password);
    return false;
}

void StoreUserInfo(const QString& name, const QString& email, qint32 userId) {
    Settings::save(kSection, kName, name);
    Settings::save(kSection, kEMail, email);
    Settings::save(kSection, kUserCode, QString::fromLatin1(Online::EncodeUserID(userId)));
}

QString userCode() {
    return Settings::read(kSection, kUserCode);
}

// Each check that fails returns at once with the field to focus, so the user sees one message at a
// time.
Result Register(const QString& name, const QString& email, const QString& login, const QString& password,
                const QString& confirm) {
    if (name.isEmpty())
        return say(QStringLiteral("You must enter your name"), Icon::Information, Field::Name);
    if (auto bad = checkEmail(email))
        return *bad;
    if (login.isEmpty())
        return say(QStringLiteral("You must enter login"), Icon::Information, Field::Login);
    if (password.isEmpty())
        return say(QStringLiteral("You must enter a password"), Icon::Information, Field::Password);
    if (confirm.isEmpty())
        return say(QStringLiteral("You must confirm password"), Icon::Information, Field::Confirm);
    if (password != confirm)
        return say(QStringLiteral("Confirmed password is different"), Icon::Information, Field::Confirm);
    const std::pair<const QString*, Field> checks[] = {
        {&name, Field::Name}, {&email, Field::EMail}, {&login, Field::Login}, {&password, Field::Password}};
    const QString captions[] = {QStringLiteral("name"), QStringLiteral("e-mail address"),
                                QStringLiteral("login"), QStringLiteral("password")};
    // confirm is not checked here because it already equals password.
    for (int i = 0; i < 4; ++i) {
        const QString why = ServiceRequest::refusal(*checks[i].first, captions[i]);
        if (!why.isEmpty())
            return say(why, Icon::Information, checks[i].second);
    }

    QString error;
    ServiceRequest check(Protocol::Path::CheckLogin);
    // Asks whether the login and e-mail are free before registering. "1" and "3" stop with a
    // message, "2" and "4" go on, and any other answer gives an empty message with ok false.
    check.raw("data",
              requestData({{"Login", Windows1252::encode(login)}, {"EMail", Windows1252::encode(email)}},
                          Protocol::kCheckLoginOffsets));
    const auto answer = textGet(check, &error);
    if (!answer)
        return refused(error);
    if (*answer == QLatin1String("1"))
        return say(QStringLiteral("You have already activated an account with this login name."));
    if (*answer == QLatin1String("3"))
        return say(QStringLiteral("Login already in use by another user. Please choose another."));
    if (*answer != QLatin1String("2") && *answer != QLatin1String("4"))
        return say(QString());

    // The registration is posted directly through OnlineTransport, with no session.
    const QByteArray body = Online::CryptFunc(Online::joinFields({{"Name", Windows1252::encode(name)},
                                                                  {"Login", Windows1252::encode(login)},
                                                                  {"PW", Windows1252::encode(password)},
                                                                  {"EMail", Windows1252::encode(email)}}),
                                              Protocol::kRegisterKeys);
    const auto url = ServiceRequest(Protocol::Path::Register).url(&error);
    if (!url)
        return refused(error);
    // The registration is waited for: a refused or lost one is reported, not announced as sent.
    const auto reply = OnlineTransport::post(*url, body, OnlineTransport::Kind::Text);
    if (!reply.ok)
        return refused(QStringLiteral("ZEMAb registration failed.") + QStringLiteral("\r\n") + reply.error);
    return say(QStringLiteral(
                   "ZEMAb registration sent.\r\nYou will receive an e-mail shortly with an activation link."),
               Icon::Information, Field::None, true);
}

// Stores nothing until the service confirms the login and its answer has been fully read.
Result VerifyAndSave(const QString& login, const QString& password) {
    if (login.isEmpty())
        return say(QStringLiteral("You must enter login"), Icon::Information, Field::Login);
    if (password.isEmpty())
        return say(QStringLiteral("You must enter a password"), Icon::Information, Field::Password);
    for (const auto& [value, caption, field] :
         {std::tuple{&login, QStringLiteral("login"), Field::Login},
          std::tuple{&password, QStringLiteral("password"), Field::Password}}) {
        const QString why = ServiceRequest::refusal(*value, caption);
        if (!why.isEmpty())
            return say(why, Icon::Information, field);
    }
    QString error;
    ServiceRequest verify(Protocol::Path::VerifyAndSave);
    verify.raw("data",
               requestData({{"Login", Windows1252::encode(login)}, {"PW", Windows1252::encode(password)}},
                           Protocol::kVerifyOffsets));
    const auto answer = textGet(verify, &error);
    if (!answer)
        return refused(error);
    if (answer->startsWith(QLatin1Char('1'))) {
        // "1##name##e-mail##id##": every field present and the id a whole number, or nothing is stored.
        const QStringList parts = answer->mid(1).split(QStringLiteral("##"));
        bool idOk = false;
        const qint32 id = parts.size() == 5 ? parts[3].toInt(&idOk) : 0;
        if (parts.size() != 5 || !parts[0].isEmpty() || !parts[4].isEmpty() || parts[1].isEmpty() ||
            parts[2].isEmpty() || !idOk)
            return refused(
                QStringLiteral("The answer of the online service could not be read; no login was stored."));
        const bool inKeyring = StoreUserLogin(login, password);
        StoreUserInfo(parts[1], parts[2], id);
        // Cleared so that the next call logs in again, this time with the new account.
        OnlineSession::SessionID.clear();
        QString message = QStringLiteral("Login information added.");
        if (!inKeyring)
            message +=
                QStringLiteral("\r\nNo keyring is available: the password is kept only until Kestrova ends.");
        return say(message, Icon::Information, Field::None, true);
    }
    // Only the first character is read: '9' means not activated and '0' means a wrong login;
    // anything else gets the generic error.
    if (answer->startsWith(QLatin1Char('9')))
        return say(QStringLiteral("This account has not yet been activated."));
    if (answer->startsWith(QLatin1Char('0')))
        return say(QStringLiteral("Wrong login and/or password."));
    return say(QStringLiteral(
        "Error occured. Please try again later.\r\nIf the problem persists, please contact QEL "
        "Software."));
}

// Any answer other than "1" is reported as an address not found.
Result ForgotPassword(const QString& email) {
    if (auto bad = checkEmail(email))
        return *bad;
    QString error;
    ServiceRequest request(Protocol::Path::ForgotPassword);
    request.value("email", email, QStringLiteral("e-mail address"));
    const auto answer = textGet(request, &error);
    if (!answer)
        return refused(error);
    if (*answer == QLatin1String("1"))
        return say(QStringLiteral("You will receive an e-mail shortly with your login information."),
                   Icon::Information, Field::None, true);
    return say(QStringLiteral("That e-mail address could not be found in ZEMAb."));
}

Result ResendActivation(const QString& email) {
    if (auto bad = checkEmail(email))
        return *bad;
    QString error;
    ServiceRequest request(Protocol::Path::ResendActivation);
    request.value("email", email, QStringLiteral("e-mail address"));
    const auto answer = textGet(request, &error);
    if (!answer)
        return refused(error);
    // The answer holds one digit per account; an empty answer or a non-digit is reported as an
    // error.
    const bool numeric = !answer->isEmpty() && std::all_of(answer->cbegin(), answer->cend(),
                                                           [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!numeric)
        return say(QStringLiteral("An error occured!"), Icon::Warning);
    // Example: "21" is two accounts, and because it contains a '1' the message says a link was
    // resent. A single digit other than 0, 1 or 2 gives an empty message.
    if (answer->size() == 1) {
        if (*answer == QLatin1String("1"))
            return say(QStringLiteral("The activation link has been resent."), Icon::Information, Field::None,
                       true);
        if (*answer == QLatin1String("2"))
            return say(QStringLiteral("The account is already activated."), Icon::Information, Field::None,
                       true);
        if (*answer == QLatin1String("0"))
            return say(QStringLiteral("No account could be found with that e-mail address."));
        return say(QString());
    }
    return say(QString::number(answer->size()) + QStringLiteral(" accounts found with this e-mail address.") +
                   QStringLiteral("\r\n") +
                   (answer->contains(QLatin1Char('1'))
                        ? QStringLiteral("At least one activation link was resent.")
                        : QStringLiteral("All accounts are already activated.")),
               Icon::Information, Field::None, true);
}

// Returns false and removes nothing when no login is stored. Otherwise it removes the password
// from both keyrings, the settings keys and the X0–X9 and Z0–Z9 keys, then clears the session.
bool RemoveInfo() {
    const QString login = Settings::read(kSection, kLogin);
    if (login.isEmpty())
        return false;
    keyring().remove(passwordKey(login));
    runKeyring().remove(passwordKey(login));
    for (const QString& key : {kLogin, kName, kEMail, kUserCode})
        Settings::remove(kSection, key);
    // Values an older version kept.
    for (int i = 0; i <= 9; ++i) {
        Settings::remove(kSection, removedKeys(i, u'X'));
        Settings::remove(kSection, removedKeys(i, u'Z'));
    }
    OnlineSession::SessionID.clear();
    return true;
}

Login ZEMAbLogin(bool allowGuest) {
    Login out;
    // Reset first, so a failed login never leaves the previous account's supporter flag set.
    OnlineSession::IsSupporter = false;
    const Stored stored = ReadUserLogin();
    QString login = stored.login, password = stored.password;
    // Without a stored login and password, a call that does not allow a guest is reported as an
    // incorrect login. Guest credentials come from the settings, falling back to the protocol
    // defaults.
    if (!stored.exists) {
        if (!allowGuest) {
            out.incorrect = true;
            return out;
        }
        out.guest = true;
        login = Settings::read(kSection, QStringLiteral("GuestLogin"),
                               QString::fromLatin1(Protocol::kGuestLogin));
        password = Settings::read(kSection, QStringLiteral("GuestPassword"),
                                  QString::fromLatin1(Protocol::kGuestPassword));
    }
    ServiceRequest request(Protocol::Path::Login);
    request.raw("ver", Protocol::kClientVersion)
        .value("login", login, QStringLiteral("login"))
        .value("pw", password, QStringLiteral("password"));
    const auto url = request.url(&out.error);
    if (!url)
        return out;
    const auto reply = OnlineTransport::get(*url, OnlineTransport::Kind::Xml);
    if (!reply.ok) {
        out.error = reply.error;
        return out;
    }
    pugi::xml_document doc;
    if (!OnlineXml::parse(reply.body, doc, &out.error))
        return out;
    const pugi::xml_node node = doc.select_node("//login").node();
    const QString sid = OnlineXml::text(node.child("sid"));
    // Marker answers set their flag and return before the session id is touched.
    if (sid == QLatin1String(Protocol::Marker::UpgradeNeeded)) {
        out.upgradeNeeded = true;
        return out;
    }
    if (sid == QLatin1String(Protocol::Marker::IncorrectLogin)) {
        out.incorrect = true;
        return out;
    }
    if (sid.isEmpty()) {
        out.error = QStringLiteral("The login answer of the online service holds no session.");
        return out;
    }
    // The only place the session id is set, and only after a non-empty, non-marker answer.
    OnlineSession::SessionID = sid;
    OnlineSession::IsSupporter = OnlineXml::text(node.child("supporter")) == QLatin1String("1");
    out.ok = true;
    return out;
}

} // namespace OnlineAccount

} // namespace kestrova
