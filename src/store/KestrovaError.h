#pragma once

#include <QString>
#include <stdexcept>

namespace kestrova {

// The one error type of store and model: a number, a description and the source that raised it.
class KestrovaError : public std::runtime_error {
public:
    KestrovaError(int number, const QString& description, const QString& source = QStringLiteral("Kestrova"));

    int number() const { return m_number; }
    const QString& description() const { return m_description; }
    const QString& source() const { return m_source; }

private:
    int m_number;
    QString m_description;
    QString m_source;
};

// Raised when the program cannot go on (no template, a template of the wrong version, no database
// connection), after its message has been shown, or with the procedure the error report still has
// to name. The error boundary reports it then and ends the program.
class KestrovaFatal : public KestrovaError {
public:
    using KestrovaError::KestrovaError;
    KestrovaFatal(const KestrovaError& cause, const QString& procedure)
        : KestrovaError(cause.number(), cause.description(), cause.source()), m_procedure(procedure) {}

    // Empty when the message was shown already.
    const QString& procedure() const { return m_procedure; }

private:
    QString m_procedure;
};

// Error numbers that other code tests for.
namespace ErrorNumber {
constexpr int FileNotFound = 53;
constexpr int BadFileName = 52;
constexpr int FileInUse = 55; // another program is writing the file
constexpr int DiskFull = 61;
constexpr int PermissionDenied = 70;
constexpr int PathNotFound = 76;
constexpr int PathFileAccess = 75;
constexpr int Database = 3001;       // a statement the engine refused
constexpr int NotACollection = 3343; // not a collection file, or a damaged one
constexpr int NoConnection = 3704;
} // namespace ErrorNumber

} // namespace kestrova
