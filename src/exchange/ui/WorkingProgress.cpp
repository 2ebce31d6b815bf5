/*
 * Implements the working window as a QProgressDialog that only its owner can close: the subclass
 * ignores close requests and swallows Esc unless its closing flag is set, and close() sets that
 * flag around its own close call. The dialog is created hidden, with no cancel button and no
 * automatic reset or close, so the bar keeps its value until the next open or update.
 */
#include "exchange/ui/WorkingProgress.h"

#include "store/TextTable.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QProgressDialog>

namespace {

// Closing belongs to the caller: the close box and Esc do nothing.
class UnclosableProgressDialog : public QProgressDialog {
public:
    using QProgressDialog::QProgressDialog;
    // True only while close() runs, so every other close attempt is ignored.
    bool closing = false;

protected:
    void closeEvent(QCloseEvent* event) override {
        if (closing)
            QProgressDialog::closeEvent(event);
        else
            event->ignore();
    }
    void keyPressEvent(QKeyEvent* event) override {
        // Accepted here so that Esc never reaches QDialog, which would reject and hide the window.
        if (event->key() == Qt::Key_Escape)
            event->accept();
        else
            QProgressDialog::keyPressEvent(event);
    }
};

} // namespace

WorkingProgressDialog::WorkingProgressDialog(QWidget* parent) {
    auto* d = new UnclosableProgressDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                       Qt::WindowStaysOnTopHint);
    m_dialog.reset(d);
    d->setObjectName(QStringLiteral("frmWorking"));
    d->setWindowTitle(HämtaText(332));
    // Without a cancel button the user has no way to stop or close the window.
    d->setCancelButton(nullptr);
    d->setAutoClose(false);
    d->setAutoReset(false);
    // Zero, so show() displays the window at once rather than after the usual delay.
    d->setMinimumDuration(0);
    d->setWindowModality(Qt::NonModal);
    d->setMinimumWidth(245);
    d->hide();
}

WorkingProgressDialog::~WorkingProgressDialog() = default;

void WorkingProgressDialog::open(const QString& label, int minimum, int maximum) {
    m_label = label;
    m_dialog->setRange(minimum, maximum);
    m_dialog->setValue(minimum);
    m_dialog->setLabelText(label);
    m_dialog->show();
}

void WorkingProgressDialog::update(int value, int maximum, const QString& text) {
    if (m_dialog->maximum() != maximum)
        m_dialog->setMaximum(maximum);
    // The label from open stays as the first line, and each update replaces only the second.
    m_dialog->setLabelText(m_label + QLatin1Char('\n') + text);
    m_dialog->setValue(value);
}

void WorkingProgressDialog::close() {
    auto* d = static_cast<UnclosableProgressDialog*>(m_dialog.get());
    d->closing = true;
    d->close();
    d->closing = false;
}
