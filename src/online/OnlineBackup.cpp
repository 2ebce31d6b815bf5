#include "online/OnlineBackup.h"

#include "archive/ZlibBridge.h"
#include "online/OnlineAccount.h"
#include "online/Protocol.h"
#include "online/ServiceRequest.h"
#include "online/SessionCall.h"
#include "store/AtomicFile.h"
#include "store/AutoBackup.h"
#include "store/CollectionSnapshot.h"
#include "store/KestrovaError.h"
#include "store/Maintenance.h"
#include "store/Paths.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace kestrova {

namespace OnlineBackup {

namespace {

using Kind = OnlineTransport::Kind;
constexpr qint64 kPart = Protocol::kBackupPartBytes;

// The Part's request time-outs in seconds, scaled with the process-wide defaults (30 s).
OnlineTransport::Timeouts seconds(int s) {
    OnlineTransport::Timeouts t = OnlineTransport::defaults();
    t.guardMs = int(qint64(t.guardMs) * s / 30);
    t.transferMs = int(qint64(t.transferMs) * s / 30);
    return t;
}

// "A problem occured..." with what went wrong underneath.
QString problem(const QString& detail = {}) {
    return detail.isEmpty() ? problemMessage() : problemMessage() + QStringLiteral("\r\n\r\n") + detail;
}

struct Request {
    Request(const char* p, std::function<void(ServiceRequest&)> v = {}) : path(p), values(std::move(v)) {}
    const char* path;
    std::function<void(ServiceRequest&)> values; // after the verification
    const QByteArray* body = nullptr;
    Kind kind = Kind::Text;
    int timeoutSeconds = 30;
    // Stored id: an answer that says the session is gone (and may be sent once more after a login).
    SessionCall::GonePredicate gone;
};

// One request with the verification the user chose: the stored user code travels with the session
// ("sid="), a typed login with its password.
OnlineTransport::Reply send(const Verification& who, const Request& r) {
    if (who.storedId) {
        SessionCall::Options o;
        o.kind = r.kind;
        o.timeouts = seconds(r.timeoutSeconds);
        o.gone = r.gone;
        const auto values = [&](ServiceRequest& q) {
            q.raw("uid", OnlineAccount::userCode().toLatin1().toPercentEncoding());
            if (r.values)
                r.values(q);
        };
        SessionCall::Result result =
            r.body ? SessionCall::post(r.path, values, *r.body, o) : SessionCall::get(r.path, values, o);
        // Still "gone" after a fresh login: that answer stands (the user is unknown).
        const bool answered = result.reply.ok && r.gone && r.gone(result.reply) && result.logins > 0;
        if (!result.ok && !answered) {
            result.reply.ok = false;
            result.reply.error = result.error.isEmpty() ? problemMessage() : result.error;
        }
        return result.reply;
    }
    ServiceRequest q(r.path);
    q.value("login", who.login, QStringLiteral("login"));
    q.value("pw", who.password, QStringLiteral("password"));
    if (r.values)
        r.values(q);
    OnlineTransport::Reply reply;
    const auto url = q.url(&reply.error);
    if (!url)
        return reply;
    return r.body ? OnlineTransport::post(*url, *r.body, r.kind, seconds(r.timeoutSeconds))
                  : OnlineTransport::get(*url, r.kind, seconds(r.timeoutSeconds));
}

// The backup check's answer, the session renewed on the way when it had gone.
OnlineTransport::Reply checkBackup(const Verification& who) {
    Request r(Protocol::Path::CheckBackup);
    r.timeoutSeconds = 15;
    r.gone = [](const OnlineTransport::Reply& reply) {
        return reply.body.trimmed() == "INVALID" || SessionCall::textMarkerGone(reply);
    };
    return send(who, r);
}

QString kilobytes(qint64 bytes) {
    return QLocale(QLocale::English).toString(qRound64(double(bytes) / 1000.0)) + QStringLiteral(" kB");
}

void say(const Progress& p, int value, int maximum, const QString& counter) {
    if (p.step)
        p.step(value, maximum, counter);
}

void phase(const Progress& p, const QString& text) {
    if (p.phase)
        p.phase(text);
}

Outcome failed(const QString& message, bool warning = true) {
    Outcome o;
    o.message = message;
    o.warning = warning;
    return o;
}

// The supporter check and, with the stored id, a live session for what follows.
std::optional<Outcome> refuseUser(const Verification& who) {
    const SupporterAnswer answer = checkSupporter(who);
    if (answer.state != Supporter::Yes)
        return failed(answer.message, answer.state == Supporter::Failed);
    return std::nullopt;
}

// The committed state of the saved collection, length-prefixed and compressed.
QByteArray compressedCollection(const QString& path) {
    const QString folder = Paths::inProgramFolder(QStringLiteral("Backup"));
    QDir().mkpath(folder);
    const QString copy = AtomicFile::temporaryFor(QDir(folder).filePath(QStringLiteral("onlinebackup.ksv")));
    struct Remove {
        QString path;
        ~Remove() { QFile::remove(path); }
    } removeCopy{copy};
    CollectionSnapshot::copy(path, copy);
    QFile f(copy);
    if (!f.open(QIODevice::ReadOnly))
        throw KestrovaError(ErrorNumber::PathFileAccess, f.errorString(), QStringLiteral("OnlineBackup"));
    return zlib::Compress(f.readAll());
}

Outcome upload(const QByteArray& data, const Verification& who, const Progress& progress) {
    const QList<Part> parts = splitParts(data.size());
    const int maximum = int(parts.size()) + 2;
    phase(progress, QStringLiteral("Uploading..."));
    for (int n = 1; n <= parts.size(); ++n) {
        const Part& part = parts[n - 1];
        const QByteArray body = data.mid(part.offset, part.size) + 'x';
        Request r{Protocol::Path::UploadFile, [&](ServiceRequest& q) {
                      q.raw("type", "KSB");
                      q.raw("part", QByteArray::number(n));
                      q.raw("final", QByteArray::number(part.final));
                      q.raw("size", QByteArray::number(data.size()));
                  }};
        r.body = &body;
        r.timeoutSeconds = 60;
        const OnlineTransport::Reply reply = send(who, r);
        if (!reply.ok)
            return failed(problem(reply.error));
        say(progress, n + 1, maximum, QStringLiteral("%1 / %2").arg(n * 50).arg(kilobytes(data.size())));
    }
    // The service keeps a backup only when every part arrived: ask it what it has now.
    const OnlineTransport::Reply check = checkBackup(who);
    const auto stored = check.ok ? parseCheck(check.body) : std::nullopt;
    if (!stored || stored->parts != parts.size() || stored->size != data.size())
        return failed(problem(QStringLiteral("The online service did not keep the backup.")));
    say(progress, maximum, maximum, {});
    Outcome done;
    done.ok = true;
    done.message = QStringLiteral("KSV-file was backed up ok");
    return done;
}

// Inflates the downloaded parts into the restored file on a thread of its own while the next parts
// download. The file must start as a collection does; a damaged stream stops it at the first fault.
class PartInflater {
public:
    explicit PartInflater(QFile& out) : m_out(out) {}
    ~PartInflater() { stop(); }
    PartInflater(const PartInflater&) = delete;
    PartInflater& operator=(const PartInflater&) = delete;

    // False once the data proved unusable: the rest need not be downloaded.
    bool add(QByteArray part) {
        const std::lock_guard lock(m_mutex);
        if (!m_problem.isEmpty())
            return false;
        m_parts.push_back(std::move(part));
        m_ready.notify_one();
        return true;
    }

    // Waits for every part; empty when the stream ended exactly at its declared length and the file
    // holds all of it, else why not.
    QString finish() {
        stop();
        if (m_problem.isEmpty()) {
            try {
                m_inflater.finish();
            } catch (const KestrovaError& e) {
                m_problem = damaged(e);
            }
        }
        if (m_problem.isEmpty() && m_header.size() < kHeader.size())
            m_problem = QStringLiteral("it is not a collection file");
        return m_problem;
    }

private:
    static inline const QByteArray kHeader = QByteArray("SQLite format 3\0", 16);

    static QString damaged(const KestrovaError& e) {
        return e.source() == u"zlib" ? QStringLiteral("the compressed data is damaged: ") + e.description()
                                     : e.description();
    }

    void stop() {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_ready.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }

    void run() {
        for (;;) {
            QByteArray part;
            {
                std::unique_lock lock(m_mutex);
                m_ready.wait(lock, [this] { return !m_parts.empty() || m_stopping; });
                if (m_parts.empty())
                    return;
                part = std::move(m_parts.front());
                m_parts.pop_front();
            }
            try {
                m_inflater.feed(part);
            } catch (const KestrovaError& e) {
                const std::lock_guard lock(m_mutex);
                m_problem = damaged(e);
                m_parts.clear();
                return;
            }
        }
    }

    void write(QByteArrayView bytes) {
        if (m_header.size() < kHeader.size()) {
            m_header += bytes.first(std::min(bytes.size(), kHeader.size() - m_header.size()));
            if (!kHeader.startsWith(m_header))
                throw KestrovaError(ErrorNumber::NotACollection,
                                    QStringLiteral("it is not a collection file"),
                                    QStringLiteral("OnlineBackup"));
        }
        if (m_out.write(bytes.data(), bytes.size()) != bytes.size())
            throw KestrovaError(ErrorNumber::PathFileAccess, m_out.errorString(),
                                QStringLiteral("OnlineBackup"));
    }

    QFile& m_out;
    QByteArray m_header;
    zlib::Inflater m_inflater{[this](QByteArrayView bytes) { write(bytes); }};
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<QByteArray> m_parts;
    bool m_stopping = false;
    QString m_problem;
    std::thread m_thread{[this] { run(); }}; // last: it uses the members above
};

// Every part, each exactly the size the announced total gives it, handed to the inflater as it
// arrives. False when a part did not come as announced.
bool download(const Announced& announced, const Verification& who, const Progress& progress,
              PartInflater& inflater) {
    for (int n = 1; n <= announced.parts; ++n) {
        const qint64 expected = n < announced.parts ? kPart : announced.size - kPart * (announced.parts - 1);
        Request r{Protocol::Path::GetFile, [&](ServiceRequest& q) {
                      q.raw("type", "KSB");
                      q.raw("part", QByteArray::number(n));
                  }};
        r.kind = Kind::Bytes;
        OnlineTransport::Reply reply = send(who, r);
        if (!reply.ok || reply.body.size() != expected + 1)
            return false;
        if (!inflater.add(std::move(reply.body).sliced(1)))
            return true; // the inflater knows why the rest is not worth fetching
        say(progress, n, announced.parts + 1,
            QStringLiteral("%1 / %2").arg(n * 50).arg(kilobytes(announced.size)));
    }
    return true;
}

// Downloads and inflates the backup into target, then proves it a sound collection. Empty when it
// is; else the download failed (*downloaded false) or why the backup is not a collection.
QString unpack(const Announced& announced, const Verification& who, const Progress& progress,
               const QString& target, bool* downloaded) {
    try {
        AtomicFile::writeWith(
            target,
            [&](const QString& temp) {
                QFile out(temp);
                if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                    throw KestrovaError(ErrorNumber::PathFileAccess, out.errorString(),
                                        QStringLiteral("OnlineBackup"));
                QString why;
                {
                    PartInflater inflater(out);
                    *downloaded = download(announced, who, progress, inflater);
                    why = inflater.finish();
                }
                if (!*downloaded) // leaves no file behind; the caller tells the user
                    throw KestrovaError(ErrorNumber::Database, {}, QStringLiteral("OnlineBackup"));
                if (!why.isEmpty())
                    throw KestrovaError(ErrorNumber::NotACollection, why, QStringLiteral("OnlineBackup"));
                if (!out.flush())
                    throw KestrovaError(ErrorNumber::PathFileAccess, out.errorString(),
                                        QStringLiteral("OnlineBackup"));
                out.close();
                const Maintenance::Report report = Maintenance::check(temp);
                if (!report.sound)
                    throw KestrovaError(ErrorNumber::NotACollection, report.problem,
                                        QStringLiteral("OnlineBackup"));
            },
            // A working file: it is copied into the working copy next, and the service keeps the backup.
            AtomicFile::Durability::Unsynced);
    } catch (const KestrovaError& e) {
        return e.description();
    }
    return {};
}

} // namespace

QString problemMessage() {
    return QStringLiteral(
        "A problem occured. Please try again.\r\nIf the problem persists, contact QEL Software.");
}

QString invalidUserMessage() {
    return QStringLiteral("Invalid ZEMAb user. Please use the ZEMAb User Manager to create a valid user.");
}

QString notSupporterMessage() {
    return QStringLiteral("This user is not a ZEMAb Supporter.");
}

SupporterAnswer checkSupporter(const Verification& who) {
    Request r(Protocol::Path::CheckSupporter);
    r.timeoutSeconds = 15;
    r.gone = SessionCall::textMarkerGone;
    const OnlineTransport::Reply reply = send(who, r);
    SupporterAnswer a;
    const QByteArray answer = reply.body.trimmed();
    if (!reply.ok)
        a.message = problem(reply.error);
    else if (answer == "NOTFOUND")
        a = {Supporter::NotFound, invalidUserMessage()};
    else if (answer == "0")
        a = {Supporter::No, notSupporterMessage()};
    else if (answer == "1")
        a.state = Supporter::Yes;
    else
        a.message = QStringLiteral("ZEMAb error. Please try again.");
    return a;
}

QList<Part> splitParts(qsizetype length) {
    QList<Part> parts;
    if (length <= kPart) {
        parts.append({0, length, 1});
        return parts;
    }
    for (qsizetype offset = 0; offset < length; offset += kPart) {
        const qsizetype size = std::min<qsizetype>(kPart, length - offset);
        parts.append({offset, size, offset + size >= length ? -1 : 0});
    }
    return parts;
}

std::optional<Announced> parseCheck(const QByteArray& answer) {
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,6})-([0-9]{1,12})$"));
    const QRegularExpressionMatch m = form.match(QString::fromLatin1(answer.trimmed()));
    if (!m.hasMatch())
        return std::nullopt;
    const Announced a{m.captured(1).toInt(), m.captured(2).toLongLong()};
    if (a.parts < 1 || a.size > Protocol::kBackupMaxBytes || (a.parts - 1) * kPart >= a.size ||
        a.size > a.parts * kPart)
        return std::nullopt;
    return a;
}

Outcome backup(const QString& collectionPath, const Verification& who, const Progress& progress) {
    const AutoBackup::Hold hold;
    if (auto refused = refuseUser(who))
        return *refused;
    if (who.storedId) {
        const OnlineTransport::Reply live = checkBackup(who);
        if (!live.ok)
            return failed(problem(live.error));
        if (live.body.trimmed() == "INVALID" || live.body.trimmed() == "NOTFOUND")
            return failed(invalidUserMessage(), false);
    }
    phase(progress, QStringLiteral("Zipping..."));
    say(progress, 0, 1, {});
    QByteArray data;
    try {
        data = compressedCollection(collectionPath);
    } catch (const KestrovaError& e) {
        return failed(QStringLiteral("The collection file could not be read:\r\n") + e.description());
    }
    return upload(data, who, progress);
}

Outcome restore(const Verification& who, const Progress& progress) {
    const AutoBackup::Hold hold;
    phase(progress, QStringLiteral("Downloading..."));
    const QString folder = Paths::inProgramFolder(QStringLiteral("Backup"));
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(QStringLiteral("onlinerestore.ksv"));
    // A file of an earlier restore is never mistaken for this one's.
    QFile::remove(target);
    if (auto refused = refuseUser(who))
        return *refused;
    const OnlineTransport::Reply check = checkBackup(who);
    const QByteArray answer = check.body.trimmed();
    if (!check.ok)
        return failed(problem(check.error));
    if (answer == "NOTFOUND" || answer == "INVALID")
        return failed(invalidUserMessage(), false);
    if (answer == "0")
        return failed(QStringLiteral("No backed up KSV-file could be found for this user."), false);
    const auto announced = parseCheck(answer);
    if (!announced)
        return failed(QStringLiteral("ZEMAb error. Please try again."));
    bool downloaded = true;
    const QString why = unpack(*announced, who, progress, target, &downloaded);
    if (!downloaded)
        return failed(QStringLiteral("Error while downloading. Please try again."));
    if (!why.isEmpty())
        return failed(QStringLiteral("The online backup is not a sound collection file (%1).\r\nYour open "
                                     "collection was not changed.")
                          .arg(why));
    Outcome done;
    done.ok = true;
    done.restoredFile = target;
    return done;
}

} // namespace OnlineBackup

} // namespace kestrova
