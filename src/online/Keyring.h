#pragma once

#include <QHash>
#include <QString>
#include <optional>

namespace kestrova {

// Where the online password lives: the system keyring, never a file.
class Keyring {
public:
    virtual ~Keyring() = default;
    // False when the keyring did not take it.
    virtual bool write(const QString& key, const QString& secret) = 0;
    virtual std::optional<QString> read(const QString& key) = 0;
    virtual void remove(const QString& key) = 0;
};

// Secrets in memory only: the twin for tests, and the keeper for this run when no keyring answers.
class MemoryKeyring : public Keyring {
public:
    bool write(const QString& key, const QString& secret) override {
        m_secrets.insert(key, secret);
        return true;
    }
    std::optional<QString> read(const QString& key) override {
        const auto it = m_secrets.constFind(key);
        return it == m_secrets.cend() ? std::nullopt : std::optional<QString>(*it);
    }
    void remove(const QString& key) override { m_secrets.remove(key); }

private:
    QHash<QString, QString> m_secrets;
};

// The desktop's keyring through QtKeychain (no plain-text fallback).
class SystemKeyring : public Keyring {
public:
    bool write(const QString& key, const QString& secret) override;
    std::optional<QString> read(const QString& key) override;
    void remove(const QString& key) override;
};

} // namespace kestrova
