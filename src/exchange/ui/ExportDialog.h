#pragma once

#include "exchange/ExportFile.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLineEdit;
class QVBoxLayout;

namespace kestrova {

class Database;

// The small export dialog: a file name (starting as "Movies", selected), "&Export" and "&Cancel".
// It stays open after an export. frmExportCSV and frmExportXML are its two uses.
class ExportDialog : public QDialog {
    Q_OBJECT
public:
    // Writes "<program folder>/User/<typed name>" with its messages; false when nothing was written.
    using Export = std::function<ExportFile::Outcome(Database&, const QString& typedName)>;

    ExportDialog(Database& db, const QString& name, const QString& caption, Export exportFunction,
                 QWidget* parent = nullptr);

protected:
    // Rows a use adds between the file name and the buttons.
    QVBoxLayout* options() const { return m_options; }

private:
    void exportFile();

    Database& m_db;
    Export m_export;
    QLineEdit* m_fileName = nullptr;
    QVBoxLayout* m_options = nullptr;
};

// With the character set of the file: Windows-1252 (what older programs read) or UTF-8.
class frmExportCSV : public ExportDialog {
    Q_OBJECT
public:
    explicit frmExportCSV(Database& db, QWidget* parent = nullptr);

private:
    QComboBox* m_encoding = nullptr;
};

class frmExportXML : public ExportDialog {
    Q_OBJECT
public:
    explicit frmExportXML(Database& db, QWidget* parent = nullptr);
};

} // namespace kestrova
