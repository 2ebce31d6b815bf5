/*
 * Sends synchronous GET and POST requests through one network manager per thread and blocks on a
 * local event loop until each reply finishes. The request builder turns off automatic redirects
 * and sets the transfer time-out. run() then reads the body under the kind's size cap and arms a
 * single-shot guard timer for the whole request. It turns the outcome into a Reply in which ok,
 * timedOut and tooLarge exclude one another. release() acts on the calling thread's manager only.
 */
#include "online/OnlineTransport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QTimer>

namespace kestrova {

namespace {

// A guarded pointer becomes null once its manager is deleted, so manager() makes a new one after
// release() or a thread's deleteLater.
thread_local QPointer<QNetworkAccessManager> m;

QNetworkAccessManager& manager() {
    // One per thread (a manager lives in the thread that made it), gone with the application or
    // with its thread, before Qt Network is torn down.
    if (!m) {
        QThread* thread = QThread::currentThread();
        QCoreApplication* app = QCoreApplication::instance();
        // Only on the application's thread is the manager parented to the application; on any
        // other thread it has no parent and is deleted when that thread finishes.
        m = new QNetworkAccessManager(app && app->thread() == thread ? app : nullptr);
        if (!m->parent())
            QObject::connect(thread, &QThread::finished, m, &QObject::deleteLater);
    }
    return *m;
}

OnlineTransport::Reply run(QNetworkReply* reply, OnlineTransport::Kind kind, OnlineTransport::Timeouts t) {
    OnlineTransport::Reply out;
    // For a kind that cap() does not list, the cap is 0, so any non-empty body counts as too
    // large.
    const qint64 cap = OnlineTransport::cap(kind);
    bool guardFired = false, tooLarge = false;
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    // The abort makes the reply finish, which quits the loop; guardFired later classifies the
    // outcome as a time-out.
    QObject::connect(&guard, &QTimer::timeout, &loop, [&] {
        guardFired = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        // The check comes before reading, so the body never grows past the cap: with Text (65536),
        // 60000 bytes held and 6000 more available, the reply is aborted instead of read.
        if (out.body.size() + reply->bytesAvailable() > cap) {
            tooLarge = true;
            reply->abort();
            return;
        }
        out.body += reply->readAll();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    guard.start(t.guardMs);
    // A reply that has already finished sends no further finished signal, so the loop would only
    // end when the guard fires.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    guard.stop();
    // Bytes can still be buffered after finished with no last readyRead, or when the loop was
    // skipped, so they are drained under the same cap.
    if (!tooLarge && reply->bytesAvailable() > 0) {
        if (out.body.size() + reply->bytesAvailable() > cap)
            tooLarge = true;
        else
            out.body += reply->readAll();
    }
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const auto error = reply->error();
    // Any cancel not caused by the size cap counts as a time-out, as does TimeoutError.
    if (guardFired || error == QNetworkReply::TimeoutError ||
        (error == QNetworkReply::OperationCanceledError && !tooLarge)) {
        out.timedOut = true;
        out.error = OnlineTransport::timedOutMessage();
    } else if (tooLarge) {
        out.tooLarge = true;
        out.error = QStringLiteral("The answer of the online service is too large.");
    } else if (error != QNetworkReply::NoError && out.status == 0) {
        out.error = reply->errorString();
    } else if (out.status < 200 || out.status > 299) {
        out.error = QStringLiteral("The online service answered with status %1.").arg(out.status);
    } else {
        out.ok = true;
    }
    // Callers get a body only when ok is set, never a partial body or an error page.
    if (!out.ok)
        out.body.clear();
    reply->deleteLater();
    return out;
}

QNetworkRequest request(const QUrl& url, OnlineTransport::Timeouts t) {
    QNetworkRequest r(url);
    // A redirect could lead to another host or to plain http: it counts as a failure instead.
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The transfer time-out counts time with no data moving, apart from the guard over the whole
    // request.
    r.setTransferTimeout(t.transferMs);
    r.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Kestrova"));
    return r;
}

} // namespace

OnlineTransport::Timeouts& OnlineTransport::defaults() {
    static Timeouts t;
    return t;
}

qint64 OnlineTransport::cap(Kind kind) {
    switch (kind) {
    case Kind::Text:
        return 64 * 1024;
    case Kind::Xml:
        return 8 * 1024 * 1024;
    case Kind::Bytes:
        return 64 * 1024 * 1024;
    case Kind::Page:
        return 4 * 1024 * 1024;
    }
    return 0;
}

OnlineTransport::Reply OnlineTransport::get(const QUrl& url, Kind kind, Timeouts timeouts) {
    return run(manager().get(request(url, timeouts)), kind, timeouts);
}

OnlineTransport::Reply OnlineTransport::post(const QUrl& url, const QByteArray& body, Kind kind,
                                             Timeouts timeouts) {
    QNetworkRequest r = request(url, timeouts);
    r.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    return run(manager().post(r, body), kind, timeouts);
}

void OnlineTransport::release() {
    // Deleting through the guarded pointer nulls it; the posted DeferredDelete events, such as
    // those of replies already given to deleteLater, are then delivered at once.
    delete m;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString OnlineTransport::timedOutMessage() {
    return QStringLiteral("Request timed out. Please try again.");
}

} // namespace kestrova
