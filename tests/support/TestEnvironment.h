#pragma once

#include <QString>
#include <QTemporaryDir>

namespace kestrova {

// A private program folder ($KESTROVA_HOME), settings folder ($XDG_CONFIG_HOME) and scratch folder
// for one test case; everything is removed with the object.
class TestEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment();

    QString home() const;                       // the program folder
    QString scratch(const QString& name) const; // a path in a scratch folder outside it
    QString scratchFolder() const;
    // A new collection file made from the template at a scratch path.
    QString newCollection(const QString& name) const;

private:
    QTemporaryDir m_root;
    QByteArray m_oldHome, m_oldConfig;
};

} // namespace kestrova
