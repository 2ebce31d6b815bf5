#pragma once

#include "exchange/CsvImport.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace kestrova {

class CollectionFile;
class WorkingProgress;

// The two-step CSV import wizard: file and separator, then a column for each movie field; "Finish"
// imports every row as a new movie into the open collection.
class frmImportCSV : public QDialog {
    Q_OBJECT
public:
    // What the wizard needs from the main window around an import.
    struct MainWindowHooks {
        // Lookup lists and movie list read again, the detail pane cleared.
        std::function<void()> reload;
        // One more movie in the collection: the counter of the status bar.
        std::function<void(qint32 filmNr)> movieAdded;
    };

    // parent is the main window: disabled while the import runs.
    frmImportCSV(CollectionFile& collection, WorkingProgress& working, MainWindowHooks hooks,
                 QWidget* parent = nullptr);

    int step() const { return m_step; }
    const CsvImport& import() const { return m_import; }
    // The field list's row of a target.
    QTreeWidgetItem* fieldRow(CsvTarget target) const;
    // A click on a row: the picker, then its number in the row.
    void assignColumn(QTreeWidgetItem* row);

private:
    QWidget* buildFilePage();
    QWidget* buildFieldsPage();
    QHBoxLayout* buildButtons();
    void LoadMovieFields();
    void showStep(int step);
    void next();
    void browse();
    void finish();
    void importRows();
    void fileNameEdited();
    void showColumn(QTreeWidgetItem* row);

    CollectionFile& m_collection;
    WorkingProgress& m_working;
    MainWindowHooks m_hooks;
    CsvImport m_import;
    int m_step = 1;
    QStackedWidget* m_steps = nullptr;
    QLabel* m_caption = nullptr;
    QLineEdit* m_fileName = nullptr;
    QComboBox* m_separator = nullptr;
    QComboBox* m_encoding = nullptr;
    QTreeWidget* m_fields = nullptr;
    QLabel* m_count = nullptr;
    QCheckBox* m_skipFirst = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_finish = nullptr;
};

} // namespace kestrova
