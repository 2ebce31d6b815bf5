/*
 * Shows a modal question dialog with a word-wrapped plain-text question, a one-line answer of at
 * most 100 characters, and OK and Cancel. OK passes through accept(), which stores the trimmed
 * answer in m_result before closing. Cancel clears m_result and rejects. Closing with the close
 * box leaves m_result as it was. Each time the question text is set, fitHeight() refits the window
 * height at a fixed 352-pixel width. ask() runs the whole sequence: build, set caption and
 * question, centre, exec, then return Result().
 */
#include "mainwindow/frmAskQuestion.h"

#include "mainwindow/Icons.h"
#include "store/Felrapport.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace kestrova {

namespace {
constexpr int kTwipsPerPixel = 15;
// 5280 / 15 = 352 pixels wide and at least 1695 / 15 = 113 pixels high.
constexpr int kWidth = 5280 / kTwipsPerPixel;
constexpr int kHeight = 1695 / kTwipsPerPixel;
} // namespace

frmAskQuestion::frmAskQuestion(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAskQuestion"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    m_question = new QLabel;
    m_question->setObjectName(QStringLiteral("lblQuestion"));
    // Plain text, so any markup in a question is shown as typed.
    m_question->setTextFormat(Qt::PlainText);
    m_question->setWordWrap(true);
    m_question->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_answer = new QLineEdit;
    m_answer->setObjectName(QStringLiteral("txtAnswer"));
    m_answer->setMaxLength(100);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("cmdStd_0"));
    // As the default button, OK is pressed by Enter in the answer line.
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cmdStd_1"));
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &frmAskQuestion::accept);
    connect(cancel, &QPushButton::clicked, this, [this] {
        m_result.clear();
        reject();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* v = new QVBoxLayout(this);
    v->addWidget(m_question, 1);
    v->addWidget(m_answer);
    v->addLayout(buttons);
    runReported(QStringLiteral("frmAskQuestion_FormLoad"), [&] {
        setWindowIcon(Icons::windowIcon());
        fitHeight();
    });
}

// A word-wrapped label makes the layout height-for-width, so the height is taken for the fixed
// width. Otherwise the size hint is used. The result is never below 113, so a short question keeps
// the standard height.
void frmAskQuestion::fitHeight() {
    // A long question gets the lines it needs; the width stays.
    const int needed =
        layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(kWidth) : sizeHint().height();
    setFixedSize(kWidth, std::max(kHeight, needed));
}

void frmAskQuestion::accept() {
    runReported(QStringLiteral("frmAskQuestion_cmdStd_Click"),
                [&] { m_result = m_answer->text().trimmed(); });
    // The answer is stored before the dialog closes, so Result() holds it once exec() returns.
    QDialog::accept();
}

void frmAskQuestion::setFormCaption(const QString& caption) {
    setWindowTitle(caption);
}

QString frmAskQuestion::InformationText() const {
    return m_question->text();
}

void frmAskQuestion::setInformationText(const QString& text) {
    m_question->setText(text);
    fitHeight();
}

QString frmAskQuestion::ask(QWidget* parent, const QString& caption, const QString& question) {
    frmAskQuestion dialog(parent);
    dialog.setFormCaption(caption);
    dialog.setInformationText(question);
    // The parent's screen is used, or else the primary screen. With no screen the dialog is not
    // moved. It is centred after setInformationText has fixed its size.
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    dialog.exec();
    return dialog.Result();
}

} // namespace kestrova
