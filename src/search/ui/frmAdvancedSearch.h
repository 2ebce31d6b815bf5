#pragma once

#include "search/Criteria.h"

#include <QDialog>
#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kestrova {

class Database;

// The search window: the criteria as a readable search string, Add, Delete, Reset, Search, Exit.
class frmAdvancedSearch : public QDialog {
    Q_OBJECT
public:
    frmAdvancedSearch(Criterias& criterias, Database& db, const std::array<QString, 6>& customCaptions,
                      QWidget* parent = nullptr);
    // True when the window was left by Search.
    bool DoSearch() const { return m_doSearch; }
    // Rebuilt whenever the window becomes active again.
    void refresh();

private:
    void addCriterion();
    void deleteCriterion();
    void reset();

    Criterias& m_criterias;
    Database& m_db;
    std::array<QString, 6> m_captions;
    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_search = nullptr;
    bool m_doSearch = false;
};

// Adds one criterion: field, condition, value from a list or typed.
class frmAdvancedSearchAdd : public QDialog {
    Q_OBJECT
public:
    frmAdvancedSearchAdd(Criterias& criterias, Database& db, const std::array<QString, 6>& customCaptions,
                         QWidget* parent = nullptr);

private:
    void fieldChosen();
    void accept() override;
    const SearchField* chosenField() const;

    Criterias& m_criterias;
    Database& m_db;
    QList<SearchField> m_fields;
    QComboBox* m_field = nullptr;
    QComboBox* m_condition = nullptr;
    QComboBox* m_value = nullptr;
    QLineEdit* m_text = nullptr;
    bool m_listMode = true;
};

// Removes one criterion.
class frmAdvancedSearchRemove : public QDialog {
    Q_OBJECT
public:
    frmAdvancedSearchRemove(Criterias& criterias, Database& db, QWidget* parent = nullptr);

private:
    void accept() override;

    Criterias& m_criterias;
    QComboBox* m_list = nullptr;
};

} // namespace kestrova
