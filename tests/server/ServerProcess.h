#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace kestrova {

// A real kestrova-server for one test: its own data folder, listening on 127.0.0.1 with the port
// the system gives it, stopped through its process handle.
class ServerProcess {
public:
    explicit ServerProcess(const QString& dataFolder) : m_data(dataFolder) {}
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

private:
    QString m_data;
    QProcess m_process;
    QByteArray m_log;
    int m_port = 0;
};

} // namespace kestrova
