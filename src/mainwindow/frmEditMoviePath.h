#pragma once

#include <QDialog>

class QLineEdit;

namespace kestrova {

// "Edit movie path": the collection's default movie path (read-only) and the movie's own path, which
// "..." fills from a file dialog.
class frmEditMoviePath : public QDialog {
    Q_OBJECT
public:
    frmEditMoviePath(const QString& MoviePath, const QString& defaultMoviePath, QWidget* parent = nullptr);

    // The path after OK; the one given after Cancel.
    QString MoviePath() const { return m_moviePath; }
    // Opens the dialog modally; the path it returns.
    static QString ask(const QString& moviePath, const QString& defaultMoviePath, QWidget* parent);

private:
    void browse();

    QString m_moviePath;
    QString m_default;
    QLineEdit* m_defaultBox = nullptr;
    QLineEdit* m_pathBox = nullptr;
};

} // namespace kestrova
