/*
 * Serves fixed HTML pages over HTTP on a loopback port, for tests that read movie search results,
 * title pages and credit pages. PageServer accepts connections and buffers each socket's bytes
 * until the header terminator arrives. It then records the request target in asked and answers 200
 * with the matching body from pages, or 404 with a short body, and closes the connection. The byte
 * arrays below are page bodies that a test puts into pages under the paths it expects the client
 * to request.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

namespace kestrova {

// A stand-in IMDb on 127.0.0.1: fixed pages by path (the query included), 404 for the rest.
class PageServer : public QTcpServer {
public:
    // Every new connection gets a readyRead handler, and the while loop drains all queued
    // connections so none is left waiting. Listening on port 0 lets the system pick a free port,
    // which address() then reports.
    PageServer() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, s, [this, s] { answer(s); });
        });
        listen(QHostAddress::LocalHost, 0);
    }
    // Keys are the raw request target with the query string included, so "/find?q=x" and "/find"
    // are different pages.
    QHash<QByteArray, QByteArray> pages;
    // Every target requested, in arrival order and with duplicates kept, so tests can check what
    // was fetched.
    QList<QByteArray> asked;
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

private:
    void answer(QTcpSocket* s) {
        // Bytes are accumulated per socket because a request may arrive over several readyRead
        // signals. Nothing is answered until the blank line that ends the headers is present.
        QByteArray& request = m_requests[s];
        request += s->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        // The target is the second space-separated token of the request line: "GET
        // /title/tt0113277/ HTTP/1.1" gives "/title/tt0113277/". value(1) yields an empty array
        // when there is no space.
        const QByteArray path = request.split(' ').value(1);
        asked << path;
        const bool found = pages.contains(path);
        const QByteArray body = pages.value(path, "not here");
        // Content-Length is the body size in bytes. Connection: close, together with the
        // disconnect below, gives exactly one response per connection.
        s->write((found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                 QByteArray("Content-Type: text/html\r\nConnection: close\r\nContent-Length: ") +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body);
        s->disconnectFromHost();
    }
    QHash<QTcpSocket*, QByteArray> m_requests;
};

// A search result page with three hits: one with a year, one without, and one whose link carries a
// query and whose title has an entity and a year suffix.
inline const QByteArray kSearch = R"(<html><head><title>IMDb Search</title></head><body>
<p><a href="/title/tt0111161/">The Shawshank Redemption</a> (1994)</p>
<p><a href="/title/tt0000042/">No Year Here</a></p>
<p><a href="/title/tt12345678/?ref=x">Tom &amp; Jerry</a> (2021/I)</p>
</body></html>)";

// A page whose title names a movie and whose only title link is absolute and on another host.
inline const QByteArray kDirect = R"(<html><head><title>Heat (1995)</title></head>
<body><a href="https://pro.imdb.com/title/tt0113277/">More at IMDbPro</a></body></html>)";

// A title page with three genre links, a tagline that holds a numeric entity and is followed by a
// link, and a runtime with a country prefix.
inline const QByteArray kTitle = R"(<html><head><meta charset="utf-8"><title>Heat (1995)</title></head><body>
<b class="ch">Genre:</b> <a href="/Sections/Genres/Crime/">Crime</a> / <a href="/Sections/Genres/Heist/">Heist</a> / <a href="/Sections/Genres/Drama/">Drama</a><br><br>
<b class="ch">Tagline:</b> A Los Angeles crime saga &#233;pique
<a href="/taglines">more</a>
<b class="ch">Runtime:</b> USA:170 min
</body></html>)";

// A credits page with one director, four writers carrying different credit notes, and three cast
// rows: one role in plain text, one inside a link, and one with no role cell.
inline const QByteArray kCredits = R"(<html><head><meta charset="utf-8"></head><body>
<b>Directed by</b><table><tr><td><a href="/name/nm0000520/">Michael Mann</a></td></tr></table>
<b>Writing credits</b><table>
<tr><td><a href="/name/nm0000520/">Michael Mann</a></td><td valign="top">(written by)</td></tr>
<tr><td><a href="/name/nm0001234/">Ann Story</a></td><td valign="top">(story by &amp;)</td></tr>
<tr><td><a href="/name/nm0004321/">Odd Writer</a></td><td valign="top">(uncredited)</td></tr>
<tr><td><a href="/name/nm0009999/">Never Reached</a></td><td valign="top">(written by)</td></tr>
</table>
<b>Cast overview</b><table>
<tr><td><a href="/name/nm0000199/">Al Pacino</a></td><td> .... </td><td valign="middle">Lt. Vincent Hanna</td></tr>
<tr><td><a href="/name/nm0000134/">Robert De Niro</a></td><td> .... </td><td valign="middle"><a href="/character/ch1/">Neil McCauley</a></td></tr>
<tr><td><a href="/name/nm0000001/">Ol&#233; Extra</a></td><td></td></tr>
</table></body></html>)";

} // namespace kestrova
