#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>

namespace kestrova {

// The one way the program talks to the online service: synchronous GET and POST on Qt Network,
// waited for with user input held back. Each request has a total guard and a transfer time-out,
// a size cap per kind of answer, and succeeds only with a 2xx status.
class OnlineTransport {
public:
    enum class Kind { Text, Xml, Bytes, Page }; // Page: a web page of another site

    struct Timeouts {
        int guardMs = 30000;    // the whole request
        int transferMs = 30000; // no data moving for this long
    };

    struct Reply {
        bool ok = false;
        bool timedOut = false;
        bool tooLarge = false; // cut off at the kind's cap
        int status = 0;
        QByteArray body;
        QString error; // why it failed, for the user
    };

    // Process-wide defaults; the per-call values of the callers scale with them, so a test shrinks
    // them to milliseconds.
    static Timeouts& defaults();
    static qint64 cap(Kind kind);

    static Reply get(const QUrl& url, Kind kind, Timeouts timeouts = defaults());
    static Reply post(const QUrl& url, const QByteArray& body, Kind kind, Timeouts timeouts = defaults());

    // Ends this thread's connections while the application is still there to deliver what they
    // leave to delete; left to the application's own end, they can race its connection thread.
    static void release();
    static QString timedOutMessage();
};

} // namespace kestrova
