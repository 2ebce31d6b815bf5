#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// The small question window: a caption, a question and a line to answer it on.
class frmAskQuestion : public QDialog {
    Q_OBJECT
public:
    frmAskQuestion(const QString& caption, const QString& question, QWidget* parent = nullptr);

    QString answer() const;
    // Modal; the trimmed answer, empty when cancelled.
    static QString ask(QWidget* parent, const QString& caption, const QString& question);

private:
    QLabel* m_question;
    QLineEdit* m_answer;
};
