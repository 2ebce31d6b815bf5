#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kestrova {

class Database;

// The genre table: user genres added, renamed, enabled or removed; system genres only enabled or
// disabled. Writes go straight to the working copy; `changed` runs after each.
class frmEditGenres : public QDialog {
    Q_OBJECT
public:
    frmEditGenres(Database& db, std::function<void()> changed, QWidget* parent = nullptr);

    void Ny();
    void Spara();
    void TaBort();
    void Töm();

private:
    void load();
    void onRowChosen(QTreeWidgetItem* item);
    void onEdited();

    Database& m_db;
    std::function<void()> m_changed;
    bool m_filling = false;
    QTreeWidget* m_list = nullptr;
    QLineEdit* m_name = nullptr;
    QCheckBox* m_enabled = nullptr;
    QLabel* m_lock = nullptr;
    QPushButton* m_cmd[6] = {};
};

} // namespace kestrova
