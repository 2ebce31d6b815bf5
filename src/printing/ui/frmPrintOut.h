#pragma once

#include "printing/ReportData.h"
#include "printing/ReportDesign.h"

#include <QDialog>
#include <array>
#include <memory>
#include <optional>

class QAbstractItemModel;
class QButtonGroup;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPrinter;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace kestrova {

class Database;

// The print wizard: which movies, the predefined or an own design of up to ten columns with one sort
// row, design files, then the report in a print preview (with the system's print dialog) or as a
// PDF file. It stays open after each report.
class frmPrintOut : public QDialog {
    Q_OBJECT
public:
    // visibleList: the main window's movie list, for "All movies visible in your movie list".
    frmPrintOut(Database& db, const QAbstractItemModel* visibleList, QWidget* parent = nullptr);
    ~frmPrintOut() override;

    // The design as the boxes hold it.
    ReportDesign design() const;

private:
    struct Row {
        QLabel* label = nullptr;
        QComboBox* field = nullptr;
        QLineEdit* left = nullptr;
        QLineEdit* width = nullptr;
        QRadioButton* sort = nullptr;
        QComboBox* order = nullptr;
    };
    QWidget* buildWhatTab();
    QWidget* buildDesignTab();
    void buildRow(int i, QGridLayout* grid, QWidget* tab);
    static QList<QWidget*> cells(const Row& row);
    QLayout* buildButtons();
    void connectControls();

    void whatChosen(int row);
    void usePredefined();
    void useOwnDesign();
    void countChosen();
    void showDesign(const ReportDesign& design);
    void sortRowChosen(int row);
    void sortOrderChosen(int row);
    void clearRow(int row);

    // The report of the chosen movies, or nothing after a message.
    std::optional<Report> prepare();
    void printReport();
    void savePdf();
    void loadDesign();
    void saveDesign();
    QString reportsFolder() const;

    Database& m_db;
    const QAbstractItemModel* m_list;
    std::array<QString, 6> m_captions;
    QStringList m_entries;
    QComboBox* m_report = nullptr;
    QLineEdit* m_caption = nullptr;
    QTabWidget* m_tabs = nullptr;
    QListWidget* m_what = nullptr;
    QRadioButton* m_predefined = nullptr;
    QRadioButton* m_own = nullptr;
    QComboBox* m_count = nullptr;
    QButtonGroup* m_sortGroup = nullptr;
    std::array<Row, ReportDesign::MaxColumns> m_rows;
    QPushButton* m_load = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_pdf = nullptr;
    // The report the preview shows; kept while it is open.
    std::shared_ptr<Report> m_shown;
    // The printer of the preview, with what the user chose in its dialogs.
    std::unique_ptr<QPrinter> m_printer;
};

} // namespace kestrova
