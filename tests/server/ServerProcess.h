#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace kestrova {

// A real kestrova-server for one test: its own data folder, listening on 127.0.0.1 with the port
// the system gives it, stopped through its process handle. With KESTROVA_TEST_STORAGE=postgresql
// the data live in a PostgreSQL database of their own (one per data folder) on the server that
// KESTROVA_TEST_POSTGRES names ("postgresql:///postgres?host=SOCKETDIR&user=NAME").
class ServerProcess {
public:
    explicit ServerProcess(const QString& dataFolder);
    ~ServerProcess() { stop(); }

    // Starts "serve" and waits for the line that names the port; false with log() telling why.
    bool start(const QStringList& extra = {});
    void stop();
    int port() const { return m_port; }
    QString baseAddress() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    // What the server wrote to stderr so far (its request log).
    QByteArray log();

    // Runs an admin command on the same data folder; its exit code (-1 when it did not run).
    int admin(const QStringList& args, const QByteArray& input = {}, QByteArray* output = nullptr) const;

    static QString program();
    // True when the tests run against PostgreSQL.
    static bool onPostgres();
    // Why the storage the tests ask for cannot be had (a test skips with it); empty when it can.
    static QString unavailable();
    // The storage as ServerStore and "--database" take it: the data folder, or the database's address.
    QString storage() const { return m_database.isEmpty() ? m_data : m_database; }
    // The arguments that name the data: "--data DIR", and "--database ADDRESS" on PostgreSQL.
    QStringList dataArguments() const;

private:
    QString m_data, m_database;
    QProcess m_process;
    QByteArray m_log;
    int m_port = 0;
};

} // namespace kestrova
