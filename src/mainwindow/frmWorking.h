#pragma once

#include "exchange/ui/WorkingProgress.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;

namespace kestrova {

// The working window of long operations (conversion, CSV import, online backup and restore): a phase
// line, a "done / total" counter and a progress bar, driven by its caller. It is application-modal
// while shown and the user cannot close it; only finish() does.
class frmWorking : public QDialog {
    Q_OBJECT
public:
    enum Mode { Conversion = 1, CsvImport = 2, OnlineBackup = 3, OnlineRestore = 4 };

    explicit frmWorking(int workingEntry, QWidget* parent = nullptr);

    int WorkingEntry() const { return m_mode; }
    // Shows the window; the caller lets events run to repaint it.
    void start();
    void setPhase(const QString& phase);
    // The counter box's text, "3 / 10" for example.
    void setCounter(const QString& counter);
    void setProgress(int minimum, int maximum, int value);
    // Closes the window; the only way it closes.
    void finish();

    QString label() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    int m_mode;
    bool m_finishing = false;
    QLabel* m_label;
    QLineEdit* m_phase;
    QLineEdit* m_counter;
    QProgressBar* m_bar;
};

// The working window behind the progress interface that the CSV import drives: the phase line shows
// the import's text, the bar its progress.
class WorkingWindowProgress : public WorkingProgress {
public:
    explicit WorkingWindowProgress(int workingEntry = frmWorking::CsvImport) : m_window(workingEntry) {}
    void open(const QString& label, int minimum, int maximum) override;
    void update(int value, int maximum, const QString& text) override;
    void close() override { m_window.finish(); }
    frmWorking& window() { return m_window; }

private:
    frmWorking m_window;
    int m_minimum = 0;
};

} // namespace kestrova
