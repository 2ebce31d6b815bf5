#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

namespace kestrova {

// The service address: a user setting ("AlternativeZEMAURL" in "Settings"), empty by default.
// Only https is accepted, except for a server on this machine.
namespace ServiceAddress {
inline constexpr char kSection[] = "Settings";
inline constexpr char kKey[] = "AlternativeZEMAURL";

QString notConfiguredMessage();
// The base address, or the reason there is none to use.
std::optional<QUrl> base(QString* error);
// An address as the user typed it, checked as base() checks the stored one.
std::optional<QUrl> check(const QString& text, QString* error);
bool isLoopback(const QUrl& url);
} // namespace ServiceAddress

// One request address: a path and its query values. Values travel as percent-encoded Windows-1252
// bytes; a value the code page cannot hold, or one holding a framing token of the protocol, is
// refused before anything is sent, with a message that names the field.
class ServiceRequest {
public:
    explicit ServiceRequest(const char* path) : m_path(path) {}

    ServiceRequest& value(const char* name, const QString& value, const QString& field);
    // A value that is plain ASCII by construction (encoded request data, numbers, session ids).
    ServiceRequest& raw(const char* name, const QByteArray& ascii);

    const QString& error() const { return m_error; }
    // The whole address on the configured service; nothing, with *error set, when it cannot be made.
    std::optional<QUrl> url(QString* error) const;

    // The check of one value on its own (also for values that travel inside request data).
    static QString refusal(const QString& value, const QString& field);

private:
    QByteArray m_path, m_query;
    QString m_error;
};

} // namespace kestrova
