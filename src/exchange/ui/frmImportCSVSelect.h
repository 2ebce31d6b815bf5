#pragma once

#include <QDialog>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kestrova {

class CsvImport;

// The column picker of the import wizard: one entry per column number with the values of the
// file's first three rows. A click chooses the column and closes; "&Deselect" clears the choice
// (Esc too); "&Exit" closes keeping it.
class frmImportCSVSelect : public QDialog {
    Q_OBJECT
public:
    // The file, separator and column count come from the import as its analysis left them.
    frmImportCSVSelect(const CsvImport& import, int selectCSVItemWithNo, QWidget* parent = nullptr);

    // The chosen column number, -1 for none.
    int SelectedCSVNo() const { return m_selected; }
    // Fills the list from the file.
    void LoadCSVData();
    // The entry of a column, as a click reaches it; nullptr when there is none.
    QTreeWidgetItem* entry(int number) const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void choose(QTreeWidgetItem* item);
    void deselect();

    const CsvImport& m_import;
    int m_selected;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_deselect = nullptr;
};

} // namespace kestrova
