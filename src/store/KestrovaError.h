#pragma once

#include <QString>
#include <stdexcept>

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

// Raised after its message has been shown when the program cannot go on (no template,
// a template of the wrong version, no database connection). main() ends the program on it.
class KestrovaFatal : public KestrovaError {
public:
    using KestrovaError::KestrovaError;
};

// Error numbers that other code tests for.
namespace ErrorNumber {
constexpr int FileNotFound = 53;
constexpr int BadFileName = 52;
constexpr int FileInUse = 55;        // another program is writing the file
constexpr int DiskFull = 61;
constexpr int PermissionDenied = 70;
constexpr int PathNotFound = 76;
constexpr int PathFileAccess = 75;
constexpr int Database = 3001;       // a statement the engine refused
constexpr int NotACollection = 3343; // not a collection file, or a damaged one
constexpr int NoConnection = 3704;
} // namespace ErrorNumber
