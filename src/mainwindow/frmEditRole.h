#pragma once

#include <QDialog>

class QLineEdit;

namespace kestrova {

// An actor's role in one movie: the movie and the actor shown, the role edited.
class frmEditRole : public QDialog {
    Q_OBJECT
public:
    frmEditRole(const QString& movie, const QString& actor, const QString& role, QWidget* parent = nullptr);
    // The role as OK leaves it: trimmed.
    QString Role() const;

private:
    QLineEdit* m_role;
};

} // namespace kestrova
