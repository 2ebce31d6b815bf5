#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kestrova {

// "Database Maintenance": checks a collection file that is not open (integrity, System row,
// version) and compacts it, keeping the original in "Backup" first.
class frmDatabaseMaintenance : public QDialog {
    Q_OBJECT
public:
    explicit frmDatabaseMaintenance(QWidget* parent = nullptr);

    // The file box, preset by the caller.
    QString file() const;
    void setFile(const QString& path);

    void Browse();
    void Check();
    void CompactAndRepair();

private:
    void showResult(const QString& text);

    QLineEdit* m_file = nullptr;
    QPlainTextEdit* m_result = nullptr;
    QPushButton* m_browse = nullptr;
    QPushButton* m_check = nullptr;
    QPushButton* m_compact = nullptr;
    QPushButton* m_exit = nullptr;
};

} // namespace kestrova
