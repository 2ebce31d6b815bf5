/*
 * Builds a dialog with a file field, a read-only result area and buttons to browse for a
 * collection, check it or compact it. The field is the only input: Check and CompactAndRepair read
 * it through file(), return without doing anything when it is empty, and put their report in the
 * result area; compaction also shows a message through the current Prompter.
 */
#include "store/ui/frmDatabaseMaintenance.h"

#include "TextIds.h"
#include "store/Felrapport.h"
#include "store/Maintenance.h"
#include "store/Paths.h"
#include "store/Prompter.h"
#include "store/TextTable.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kestrova {

namespace {

// The hourglass while a check or a compaction runs.
struct Hourglass {
    // The destructor restores the cursor, so it comes back even when the work throws.
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};

QString kilobytes(qint64 bytes) {
    // Rounds up: 0 bytes gives 0 kB, 1024 gives 1 kB, 1025 gives 2 kB.
    return QStringLiteral("%1 kB").arg((bytes + 1023) / 1024);
}

} // namespace

frmDatabaseMaintenance::frmDatabaseMaintenance(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDatabaseMaintenance"));
    setWindowTitle(QStringLiteral("Database Maintenance"));
    m_file = new QLineEdit;
    m_file->setObjectName(QStringLiteral("txtFile"));
    m_browse = new QPushButton(QStringLiteral("&Browse..."));
    m_browse->setObjectName(QStringLiteral("cmdBrowse"));
    m_result = new QPlainTextEdit;
    m_result->setObjectName(QStringLiteral("txtResult"));
    m_result->setReadOnly(true);
    m_check = new QPushButton(QStringLiteral("C&heck"));
    m_check->setObjectName(QStringLiteral("cmdCheck"));
    m_compact = new QPushButton(QStringLiteral("&Compact and repair"));
    m_compact->setObjectName(QStringLiteral("cmdCompact"));
    m_exit = new QPushButton(QStringLiteral("E&xit"));
    m_exit->setObjectName(QStringLiteral("cmdExit"));
    // With auto-default off, Enter in the file field presses no button.
    for (QPushButton* b : {m_browse, m_check, m_compact, m_exit})
        b->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    auto* label = new QLabel(QStringLiteral("Collection &file:"));
    label->setBuddy(m_file);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_file, 0, 1);
    grid->addWidget(m_browse, 0, 2);
    grid->addWidget(m_result, 1, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_check);
    buttons->addWidget(m_compact);
    buttons->addStretch(1);
    buttons->addWidget(m_exit);
    grid->addLayout(buttons, 2, 0, 1, 3);
    resize(560, 300);

    // Each of the three working buttons is connected with its own name string; Exit only accepts
    // the dialog.
    connectReported(m_browse, &QPushButton::clicked, this,
                    QStringLiteral("frmDatabaseMaintenance_cmdBrowse_Click"),
                    &frmDatabaseMaintenance::Browse);
    connectReported(m_check, &QPushButton::clicked, this,
                    QStringLiteral("frmDatabaseMaintenance_cmdCheck_Click"), &frmDatabaseMaintenance::Check);
    connectReported(m_compact, &QPushButton::clicked, this,
                    QStringLiteral("frmDatabaseMaintenance_cmdCompact_Click"),
                    &frmDatabaseMaintenance::CompactAndRepair);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::accept);
}

QString frmDatabaseMaintenance::file() const {
    // Surrounding spaces are trimmed before the text goes through Paths::fromStored.
    return Paths::fromStored(m_file->text().trimmed());
}

void frmDatabaseMaintenance::setFile(const QString& path) {
    m_file->setText(path);
}

void frmDatabaseMaintenance::showResult(const QString& text) {
    m_result->setPlainText(text);
}

void frmDatabaseMaintenance::Browse() {
    // The first filter's text doubles as the dialog title; the dialog starts in the program
    // folder, and a cancel leaves the field as it was.
    const QString chosen =
        Prompter::current().openFile(HämtaText(Txt::OnlyKsvFilesKsv), Paths::programFolder(),
                                     {HämtaText(Txt::OnlyKsvFilesKsv), HämtaText(Txt::AllFiles)});
    if (!chosen.isEmpty())
        m_file->setText(chosen);
}

void frmDatabaseMaintenance::Check() {
    if (file().isEmpty())
        return;
    // The hourglass lasts until the report is shown; errors from the check are not caught here.
    const Hourglass busy;
    showResult(Maintenance::check(file()).text(file()));
}

void frmDatabaseMaintenance::CompactAndRepair() {
    const QString path = file();
    if (path.isEmpty())
        return;
    Maintenance::Compaction done;
    try {
        // The hourglass lives inside the try, so the cursor is restored before any message box
        // appears.
        const Hourglass busy;
        done = Maintenance::compact(path);
    } catch (const KestrovaError& e) {
        showResult(path + QStringLiteral("\n\n") + e.description());
        // On failure the dialog shows the error and tells the user the file was not changed.
        Prompter::current().message(e.description() + QStringLiteral("\n\nThe file was not changed."),
                                    Prompter::Icon::Warning, windowTitle());
        return;
    }
    // Both sizes are rounded up to kilobytes, and the backup path from the compaction goes on its
    // own line.
    const QString text = QStringLiteral("The collection was compacted from %1 to %2.\nThe original is kept "
                                        "here:\n%3")
                             .arg(kilobytes(done.before), kilobytes(done.after), done.backup);
    showResult(path + QStringLiteral("\n\n") + text);
    Prompter::current().message(text, Prompter::Icon::Information, windowTitle());
}

} // namespace kestrova
