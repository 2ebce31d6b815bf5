#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace kestrova {

// The small question window: a caption, a question and a line to answer it on. The caller sets
// FormCaption and InformationText, shows it modal and reads Result.
class frmAskQuestion : public QDialog {
    Q_OBJECT
public:
    explicit frmAskQuestion(QWidget* parent = nullptr);

    QString FormCaption() const { return windowTitle(); }
    void setFormCaption(const QString& caption);
    QString InformationText() const;
    void setInformationText(const QString& text);
    // OK: the answer without leading and trailing blanks; Cancel: empty; the close box leaves it.
    QString Result() const { return m_result; }

    // OK: takes the answer and closes.
    void accept() override;

    // Modal, centred on the screen; the Result.
    static QString ask(QWidget* parent, const QString& caption, const QString& question);

private:
    void fitHeight();

    QLabel* m_question;
    QLineEdit* m_answer;
    QString m_result;
};

} // namespace kestrova
