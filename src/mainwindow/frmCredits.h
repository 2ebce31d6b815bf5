#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kestrova {

class Credits;
class Database;

// A movie's credits: a list with the type, person and comment of each, edited on a copy that the
// caller takes back with takeCredits() when the dialog ends.
class frmCredits : public QDialog {
    Q_OBJECT
public:
    frmCredits(Database& db, const Credits& credits, const QString& movieName, qint32 movieID,
               std::function<void()> changed, QWidget* parent = nullptr);
    ~frmCredits() override;

    bool ChangesMade() const { return m_changesMade; }
    std::unique_ptr<Credits> takeCredits();

    void Ny();
    void Spara();
    void TaBort();
    void Töm();

private:
    QPushButton* buildControls();
    void connectControls(QPushButton* edit);
    void loadPeople();
    void showList();
    void onRowChosen(QTreeWidgetItem* item);
    void onPersonChosen();
    void editPeople();

    Database& m_db;
    std::unique_ptr<Credits> m_credits;
    qint32 m_movieID;
    std::function<void()> m_changed;
    bool m_changesMade = false;
    bool m_filling = false;
    QTreeWidget* m_list = nullptr;
    QComboBox* m_type = nullptr;
    QComboBox* m_person = nullptr;
    QLineEdit* m_comment = nullptr;
    QToolButton* m_imgIMDb = nullptr;
    QToolButton* m_imgZEMAb = nullptr;
    QPushButton* m_cmd[5] = {};
};

} // namespace kestrova
