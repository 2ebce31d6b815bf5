#pragma once

#include "server/ServerStore.h"

#include <QHash>
#include <QString>
#include <mutex>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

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

    ServerStore& m_store;
    Limits m_limits;
    std::mutex m_failMutex;
    struct Failures {
        int count = 0;
        qint64 since = 0;
    };
    QHash<QByteArray, Failures> m_failures;
};
