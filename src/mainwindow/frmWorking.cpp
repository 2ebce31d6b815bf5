/*
 * Shows an application-modal, always-on-top progress window with a bold label set by its mode,
 * plus a phase line, a counter and a bar that the caller updates. The window refuses every close
 * request, Esc included, except the one made inside finish(), which raises m_finishing only while
 * its close() call runs. WorkingWindowProgress wraps one window for the progress interface: open()
 * sets the bar's range and shows the window, update() fills all three displays, and close() runs
 * finish().
 */
#include "mainwindow/frmWorking.h"

#include "TextIds.h"
#include "mainwindow/Icons.h"
#include "store/TextTable.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace kestrova {

frmWorking::frmWorking(int workingEntry, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_mode(workingEntry) {
    setObjectName(QStringLiteral("frmWorking"));
    setWindowIcon(Icons::windowIcon());
    setWindowTitle(HämtaText(Txt::Working));
    setWindowModality(Qt::ApplicationModal);
    QString text;
    switch (workingEntry) {
    case Conversion:
        text = HämtaText(Txt::PleaseWaitWhileDataIsBeing);
        break;
    case OnlineBackup:
        text = QStringLiteral("Please wait while backing up KSV-file to ZEMAb...");
        break;
    case OnlineRestore:
        text = QStringLiteral("Please wait while restoring KSV-file from ZEMAb...");
        break;
    // CsvImport and any mode number not listed above get the CSV import text.
    default:
        text = QStringLiteral("Please wait while importing CSV data...");
        break;
    }
    m_label = new QLabel(text);
    m_label->setObjectName(QStringLiteral("lblStd"));
    m_label->setTextFormat(Qt::PlainText);
    QFont bold = m_label->font();
    bold.setBold(true);
    m_label->setFont(bold);
    // The phase and counter boxes are read-only, frameless and unfocusable, and filled with the
    // button background so they read as display lines rather than inputs.
    const auto box = [this](const QString& name) {
        auto* e = new QLineEdit;
        e->setObjectName(name);
        e->setReadOnly(true);
        e->setFrame(false);
        e->setFocusPolicy(Qt::NoFocus);
        e->setBackgroundRole(QPalette::Button);
        e->setAutoFillBackground(true);
        return e;
    };
    m_phase = box(QStringLiteral("txtPhase"));
    m_counter = box(QStringLiteral("txtCounter"));
    m_counter->setAlignment(Qt::AlignRight);
    m_counter->setText(QStringLiteral("0 / 0"));
    m_bar = new QProgressBar;
    m_bar->setObjectName(QStringLiteral("prgStd"));
    m_bar->setTextVisible(false);
    auto* v = new QVBoxLayout(this);
    v->addWidget(m_label);
    v->addWidget(m_phase);
    v->addWidget(m_counter);
    v->addWidget(m_bar);
    // The old fixed size, widened where the bold label of a mode would not fit in it.
    const QSize needed = sizeHint();
    // At least 245 by 96 pixels; a mode whose label needs, say, 300 pixels of width gets 300 by
    // 96.
    setFixedSize(std::max(3675 / 15, needed.width()), std::max(1440 / 15, needed.height()));
}

QString frmWorking::label() const {
    return m_label->text();
}

void frmWorking::start() {
    show();
    // Lets the window paint before the caller's long work blocks the event loop.
    QCoreApplication::processEvents();
}

void frmWorking::setPhase(const QString& phase) {
    m_phase->setText(phase);
}
void frmWorking::setCounter(const QString& counter) {
    m_counter->setText(counter);
}

void frmWorking::setProgress(int minimum, int maximum, int value) {
    // A maximum below the minimum collapses the range, and the value is clamped into it:
    // setProgress(0, -5, 3) gives range 0..0 at 0, and setProgress(1, 10, 12) shows 10.
    m_bar->setRange(minimum, std::max(minimum, maximum));
    m_bar->setValue(std::clamp(value, minimum, std::max(minimum, maximum)));
}

void frmWorking::finish() {
    // The flag is restored when finish() returns, so later close attempts by the user are refused
    // again.
    const QScopedValueRollback<bool> finishing(m_finishing, true);
    close();
}

void frmWorking::closeEvent(QCloseEvent* event) {
    if (m_finishing)
        event->accept();
    else
        event->ignore();
}

// Esc would close a dialog; this one stays until its work ends.
void frmWorking::reject() {
    if (m_finishing)
        QDialog::reject();
}

void WorkingWindowProgress::open(const QString&, int minimum, int maximum) {
    // The window's own label already names the work of its mode.
    m_minimum = minimum;
    m_window.setProgress(minimum, maximum, minimum);
    m_window.start();
}

void WorkingWindowProgress::update(int value, int maximum, const QString& text) {
    m_window.setPhase(text);
    m_window.setCounter(QStringLiteral("%1 / %2").arg(value).arg(maximum));
    m_window.setProgress(m_minimum, maximum, value);
}

} // namespace kestrova
