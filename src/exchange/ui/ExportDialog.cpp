/*
 * Builds the shared export dialog and its CSV and XML uses: the base lays out the name field, an
 * options column and the two buttons, and each use supplies the function that writes the file. A
 * click on the export button runs that function under a wait cursor inside runReported, shows the
 * message it returns, and puts focus back on the name field when nothing was written. frmExportCSV
 * adds a character-set combo to the options column, and its function reads that combo each time it
 * runs.
 */
#include "exchange/ui/ExportDialog.h"

#include "TextIds.h"
#include "exchange/CsvExport.h"
#include "exchange/XmlExport.h"
#include "store/Felrapport.h"
#include "store/Prompter.h"
#include "store/TextTable.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

namespace kestrova {

ExportDialog::ExportDialog(Database& db, const QString& name, const QString& caption, Export exportFunction,
                           QWidget* parent)
    : QDialog(parent), m_db(db), m_export(std::move(exportFunction)) {
    setObjectName(name);
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(HämtaText(Txt::Filename), this);
    m_fileName = new QLineEdit(QStringLiteral("Movies"), this);
    m_fileName->setObjectName(QStringLiteral("txtFileName"));
    // Selected so that typing replaces the default name at once.
    m_fileName->selectAll();
    label->setBuddy(m_fileName);
    layout->addWidget(label);
    layout->addWidget(m_fileName);
    m_options = new QVBoxLayout;
    layout->addLayout(m_options);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* exportButton = new QPushButton(HämtaText(Txt::Export_279), this);
    exportButton->setObjectName(QStringLiteral("cmdExport"));
    exportButton->setDefault(true);
    auto* cancel = new QPushButton(HämtaText(Txt::Cancel), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    // Not auto-default, so Enter keeps pressing the export button even when Cancel has focus.
    cancel->setAutoDefault(false);
    row->addWidget(exportButton);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(exportButton, &QPushButton::clicked, this, &ExportDialog::exportFile);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_fileName->setFocus();
}

void ExportDialog::exportFile() {
    // Stays empty when the export does not return, so no message is shown and nothing counts as
    // written.
    std::optional<ExportFile::Outcome> outcome;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    runReported(objectName() + QStringLiteral("_Export"), [&] {
        // Restored before an error report comes up.
        struct Restore {
            // Runs as the lambda's scope ends, also when the export throws, so the wait cursor is
            // gone before anything is reported.
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        outcome = m_export(m_db, m_fileName->text());
    });
    // Whether the outcome is a warning decides the icon; every outcome that came back is shown,
    // written or not.
    if (outcome)
        Prompter::current().message(outcome->message,
                                    outcome->warning ? Prompter::Icon::Warning : Prompter::Icon::Information);
    // The dialog never closes itself after an export, and focus returns to the name only when
    // there is something to retry.
    if (!outcome || !outcome->written)
        m_fileName->setFocus();
}

frmExportCSV::frmExportCSV(Database& db, QWidget* parent)
    : ExportDialog(
          db, QStringLiteral("frmExportCSV"), HämtaText(Txt::ExportToCSV),
          [this](Database& d, const QString& name) {
              // The combo's item data holds the CsvEncoding as an int, so the choice at click time
              // decides the encoding.
              return CsvExport::WriteAllMoviesToCSV(d, name, CsvEncoding(m_encoding->currentData().toInt()));
          },
          parent) {
    auto* label = new QLabel(QStringLiteral("Character set"), this);
    m_encoding = new QComboBox(this);
    m_encoding->setObjectName(QStringLiteral("cboEncoding"));
    // Windows-1252 is added first and so is the starting choice.
    for (const CsvEncoding e : {CsvEncoding::Windows1252, CsvEncoding::Utf8})
        m_encoding->addItem(csvEncodingName(e), int(e));
    label->setBuddy(m_encoding);
    options()->addWidget(label);
    options()->addWidget(m_encoding, 0, Qt::AlignLeft);
}

frmExportXML::frmExportXML(Database& db, QWidget* parent)
    : ExportDialog(db, QStringLiteral("frmExportXML"), HämtaText(Txt::ExportToXML),
                   &XmlExport::WriteAllMoviesToXML, parent) {}

} // namespace kestrova
