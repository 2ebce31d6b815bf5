#include "ServerProcess.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QUrl>
#include <libpq-fe.h>

namespace kestrova {

namespace {

QString postgresAddress() {
    return qEnvironmentVariable("KESTROVA_TEST_POSTGRES");
}

// A database named after the folder, made on first use; the same folder finds it again.
QString databaseFor(const QString& folder) {
    // The name is "kt_" plus the first 20 hex digits of the SHA-1 of the folder path: 23
    // characters, within PostgreSQL's 63-byte limit, and the same for the same folder on every
    // run.
    const QByteArray name =
        "kt_" + QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(20);
    QUrl url(postgresAddress());
    PGconn* conn = PQconnectdb(postgresAddress().toUtf8().constData());
    if (PQstatus(conn) == CONNECTION_OK) {
        PGresult* exists =
            PQexecParams(conn, "SELECT 1 FROM pg_database WHERE datname = $1", 1, nullptr,
                         std::array<const char*, 1>{name.constData()}.data(), nullptr, nullptr, 0);
        // The name holds only "kt_" and hex digits, so it goes into the statement unquoted; the
        // database is created only when the lookup returned no row.
        if (PQntuples(exists) == 0)
            PQclear(PQexec(conn, ("CREATE DATABASE " + name).constData()));
        PQclear(exists);
    } else {
        qWarning("Cannot reach the test PostgreSQL: %s", PQerrorMessage(conn));
    }
    // The address is returned whether or not the server could be reached.
    PQfinish(conn);
    url.setPath(u'/' + QString::fromLatin1(name));
    return url.toString();
}

} // namespace

ServerProcess::ServerProcess(const QString& dataFolder) : m_data(dataFolder) {
    // m_database stays empty on SQLite or without an address, which makes storage() the folder and
    // leaves "--database" out of dataArguments().
    if (onPostgres() && unavailable().isEmpty())
        m_database = databaseFor(dataFolder);
}

bool ServerProcess::onPostgres() {
    return qEnvironmentVariable("KESTROVA_TEST_STORAGE") == QLatin1String("postgresql");
}

QString ServerProcess::unavailable() {
    if (!onPostgres())
        return QString();
    if (postgresAddress().isEmpty())
        return QStringLiteral(
            "PostgreSQL half skipped: KESTROVA_TEST_POSTGRES is not set (scripts/test sets it "
            "when Debian's postgresql package is installed)");
    return QString();
}

QStringList ServerProcess::dataArguments() const {
    QStringList args{QStringLiteral("--data"), m_data};
    if (!m_database.isEmpty())
        args << QStringLiteral("--database") << m_database;
    return args;
}

QString ServerProcess::program() {
    return QStringLiteral(KESTROVA_SERVER_EXE);
}

bool ServerProcess::start(const QStringList& extra) {
    m_process.setProgram(program());
    m_process.setArguments(
        QStringList{QStringLiteral("serve"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")} +
        dataArguments() + extra);
    m_process.start();
    if (!m_process.waitForStarted())
        return false;
    // The port asked for is 0, so the real one is known only from this line of output.
    static const QRegularExpression line(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
    QByteArray out;
    // The first start creates the data folder and hashes the guest password: give it time, but
    // wait on output, not on the clock.
    QDeadlineTimer deadline(30000);
    // Output is gathered across reads because the line may arrive in pieces; the loop also ends if
    // the process exits before printing it.
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(int(deadline.remainingTime()));
        out += m_process.readAllStandardOutput();
        const auto m = line.match(QString::fromLatin1(out));
        if (m.hasMatch()) {
            m_port = m.captured(1).toInt();
            // A capture too large for int makes toInt() return 0, which counts as failure.
            return m_port > 0;
        }
    }
    // On failure stderr is kept in m_log so that log() can say why.
    m_log += m_process.readAllStandardError();
    return false;
}

void ServerProcess::stop() {
    if (m_process.state() == QProcess::NotRunning) {
        // A server that ended on its own (a crash, a sanitizer report) says why in its log.
        if (m_port > 0 && (m_process.exitStatus() == QProcess::CrashExit || m_process.exitCode() != 0))
            qWarning("kestrova-server ended on its own (exit code %d):\n%s", m_process.exitCode(),
                     log().right(8000).constData());
        // The reset keeps a second stop(), such as the destructor's, from warning again.
        m_port = 0;
        return;
    }
    // waitForFinished() waits up to QProcess's default 30 seconds, so isRunning() is false once it
    // returns.
    m_process.kill();
    m_process.waitForFinished();
}

QByteArray ServerProcess::log() {
    // Each call drains what stderr holds now and appends it, so earlier output is kept.
    m_log += m_process.readAllStandardError();
    return m_log;
}

int ServerProcess::admin(const QStringList& args, const QByteArray& input, QByteArray* output) const {
    QProcess p;
    // The command word stays first and the data arguments follow it: {"discard", "7"} runs
    // "discard --data DIR [--database ADDRESS] 7".
    p.start(program(), QStringList{args.first()} + dataArguments() + args.mid(1));
    if (!p.waitForStarted())
        return -1;
    // Closing stdin after the input lets a command that reads a password see end of input.
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        return -1;
    if (output)
        *output = p.readAllStandardOutput() + p.readAllStandardError();
    // A crash gives -1, just like a failed start or a run longer than 60 seconds.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace kestrova
