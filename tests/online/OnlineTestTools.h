#pragma once

#include "online/OnlineAccount.h"
#include "online/Protocol.h"
#include "online/ServiceRequest.h"
#include "store/Settings.h"

#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <optional>

namespace kestrova {

// Points the client at a service; a session of another service means nothing there.
inline void useService(const QString& address) {
    Settings::save(QString::fromLatin1(ServiceAddress::kSection), QString::fromLatin1(ServiceAddress::kKey),
                   address);
    OnlineSession::SessionID.clear();
}

// With KESTROVA_SHOT_DIR set (a look under Xvfb), a picture of the window as it stands. A template,
// so that tests without windows need not link the widget library.
template <typename Widget> void shot(Widget& w, const char* name) {
    const QByteArray dir = qgetenv("KESTROVA_SHOT_DIR");
    if (!dir.isEmpty())
        w.grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name) +
                      QStringLiteral(".png"));
}

// A stand-in service on 127.0.0.1 for answers no well-behaved server gives. Each path answers the
// body the test set for it (empty when none, a login by default) unless `respond` is set: then it
// answers what that returns for the whole request, and nothing at all for std::nullopt. Records the
// paths asked for.
class StandInService : public QTcpServer {
public:
    StandInService() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, s, [this, s] { read(s); });
        });
        listen(QHostAddress::LocalHost, 0);
        answers[Protocol::Path::Login] = "<?xml version=\"1.0\"?><logins><login><sid>standin</sid>"
                                         "<supporter>0</supporter></login></logins>";
    }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

    QHash<QByteArray, QByteArray> answers;
    std::function<std::optional<QByteArray>(const QByteArray& request)> respond;
    QList<QByteArray> paths;

private:
    void read(QTcpSocket* s) {
        QByteArray& request = m_pending[s];
        request += s->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QByteArray target = request.split(' ').value(1);
        const QByteArray path = target.left(target.indexOf('?'));
        paths.append(path);
        const std::optional<QByteArray> body = respond ? respond(request) : answers.value(path);
        if (!body)
            return;
        s->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\nContent-Length: " +
                 QByteArray::number(body->size()) + "\r\n\r\n" + *body);
        s->disconnectFromHost();
    }

    QHash<QTcpSocket*, QByteArray> m_pending;
};

} // namespace kestrova
