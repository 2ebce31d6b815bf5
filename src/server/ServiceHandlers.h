#pragma once

#include "server/ServerStore.h"

#include <QHash>
#include <QString>
#include <functional>
#include <mutex>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace kestrova {

// The endpoints of the online service on top of the store. Answers are Windows-1252 text or XML in
// the forms the client reads; anything malformed gets the endpoint's failure answer or HTTP 400.
class ServiceHandlers {
public:
    struct Limits {
        qint64 sessionSeconds = 24 * 3600;
        int failedLoginsPerAddress = 10; // within failedLoginWindow
        qint64 failedLoginWindowSeconds = 15 * 60;
        int maxValueLength = 1024; // any one query value
    };

    ServiceHandlers(ServerStore& store, Limits limits);
    void install(httplib::Server& server);

private:
    bool loginBlocked(const std::string& address);
    void noteFailedLogin(const std::string& address);
    void installMovieEndpoints(httplib::Server& server);
    void installMovieDataEndpoints(httplib::Server& server);
    void installImageEndpoints(httplib::Server& server);
    void installPages(httplib::Server& server);
    void installBackupEndpoints(httplib::Server& server);
    void installCollectionListEndpoints(httplib::Server& server);
    using Endpoint = void (ServiceHandlers::*)(const httplib::Request&, httplib::Response&);
    // An endpoint member as the server's handler.
    std::function<void(const httplib::Request&, httplib::Response&)> handler(Endpoint endpoint);

    // Accounts and versions.
    void onLogin(const httplib::Request& req, httplib::Response& res);
    void onCheckLogin(const httplib::Request& req, httplib::Response& res);
    void onRegister(const httplib::Request& req, httplib::Response& res);
    void onVerifyAndSave(const httplib::Request& req, httplib::Response& res);
    void onForgotPassword(const httplib::Request& req, httplib::Response& res);
    void onResendActivation(const httplib::Request& req, httplib::Response& res);
    void onCheckVersion(const httplib::Request& req, httplib::Response& res);
    // Searches and movie records.
    void onSearchMovie(const httplib::Request& req, httplib::Response& res);
    void onSearchName(const httplib::Request& req, httplib::Response& res);
    void onGetMovie(const httplib::Request& req, httplib::Response& res);
    // Uploaded movie data and alternative titles.
    void onGetMovieForEdit(const httplib::Request& req, httplib::Response& res);
    void onGetOnlineId(const httplib::Request& req, httplib::Response& res);
    void onGetAka(const httplib::Request& req, httplib::Response& res);
    void onSaveMovieData(const httplib::Request& req, httplib::Response& res);
    void onSaveAka(const httplib::Request& req, httplib::Response& res);
    void onDeleteAka(const httplib::Request& req, httplib::Response& res);
    // Cover images and thumbnails.
    void onCheckThumb(const httplib::Request& req, httplib::Response& res);
    void onGetImage(const httplib::Request& req, httplib::Response& res);
    void onAvailableThumbs(const httplib::Request& req, httplib::Response& res);
    void onThumbForMovie(const httplib::Request& req, httplib::Response& res);
    void onImageIdForMovie(const httplib::Request& req, httplib::Response& res);
    void onAddImage(const httplib::Request& req, httplib::Response& res);
    void onAddImageMini(const httplib::Request& req, httplib::Response& res);
    // The browser pages.
    void onMoviePage(const httplib::Request& req, httplib::Response& res);
    void onNamePage(const httplib::Request& req, httplib::Response& res);
    void onSupporterPage(const httplib::Request& req, httplib::Response& res);
    void onUserPage(const httplib::Request& req, httplib::Response& res);
    void onStatsPage(const httplib::Request& req, httplib::Response& res);
    // Collection backups.
    void onCheckSupporter(const httplib::Request& req, httplib::Response& res);
    void onCheckBackup(const httplib::Request& req, httplib::Response& res);
    void onGetFile(const httplib::Request& req, httplib::Response& res);
    void onUploadFile(const httplib::Request& req, httplib::Response& res);

    // The account a backup request names: "login=" and "pw=", checked against the password, or
    // "uid=" with that user's live session ("sid="). With codeAlone the user code alone will do
    // (the supporter check).
    std::optional<ServerStore::User> backupUser(const httplib::Request& req, bool codeAlone = false);
    // The user of a write request: a live session ("sid="), matching the user code ("uid=") when one
    // is given.
    std::optional<qint64> writer(const httplib::Request& req);
    // The user whose code a write's body carries, proven by that user's live session ("sid=") or by
    // "login=" and "pw=" of the same account; activated accounts only.
    std::optional<qint64> bodyWriter(const httplib::Request& req, const QByteArray& code);
    // The session of a request's "sid=", checked; false answers the no-connection marker.
    bool liveSession(const httplib::Request& req, httplib::Response& res);
    // A write that names a session ("sid=") which is no longer live, and no password: the client is
    // told as the searches tell it, so it logs in again and repeats.
    bool staleSession(const httplib::Request& req);

    ServerStore& m_store;
    Limits m_limits;
};

} // namespace kestrova
