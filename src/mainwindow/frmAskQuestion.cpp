#include "mainwindow/frmAskQuestion.h"

#include "store/TextTable.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmAskQuestion::frmAskQuestion(const QString& caption, const QString& question, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmAskQuestion"));
    setWindowTitle(caption);
    m_question = new QLabel(question);
    m_question->setTextFormat(Qt::PlainText);
    m_answer = new QLineEdit;
    m_answer->setObjectName(QStringLiteral("txtAnswer"));
    m_answer->setMaxLength(100);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(HämtaText(315).isEmpty() ? QStringLiteral("OK") : HämtaText(315));
    buttons->button(QDialogButtonBox::Cancel)->setText(HämtaText(262));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* v = new QVBoxLayout(this);
    v->addWidget(m_question);
    v->addWidget(m_answer);
    v->addWidget(buttons);
    setMinimumWidth(360);
}

QString frmAskQuestion::answer() const { return m_answer->text().trimmed(); }

QString frmAskQuestion::ask(QWidget* parent, const QString& caption, const QString& question) {
    frmAskQuestion dialog(caption, question, parent);
    return dialog.exec() == QDialog::Accepted ? dialog.answer() : QString();
}
