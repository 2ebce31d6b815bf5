#pragma once

#include <QString>
#include <memory>

class QProgressDialog;
class QWidget;

// The progress window of a long operation as the import drives it: shown with its label, updated
// with a bar value and a text line, closed by its caller. The main window may hand in its own
// working window; WorkingProgressDialog is the stand-alone one.
class WorkingProgress {
public:
    virtual ~WorkingProgress() = default;
    // Shows the window modeless; the user cannot close it.
    virtual void open(const QString& label, int minimum, int maximum) = 0;
    virtual void update(int value, int maximum, const QString& text) = 0;
    virtual void close() = 0;
};

// A QProgressDialog without a cancel button, captioned "Working".
class WorkingProgressDialog : public WorkingProgress {
public:
    explicit WorkingProgressDialog(QWidget* parent = nullptr);
    ~WorkingProgressDialog() override;

    void open(const QString& label, int minimum, int maximum) override;
    void update(int value, int maximum, const QString& text) override;
    void close() override;

    QProgressDialog* dialog() const { return m_dialog.get(); }

private:
    std::unique_ptr<QProgressDialog> m_dialog;
    QString m_label;
};
