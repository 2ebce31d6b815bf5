/*
 * Implements the tip-of-the-day dialog. It picks a random line from a tips file and shows it in a
 * white panel. The user's own copy of the file in the program folder takes precedence over the one
 * in the resources. The Subscribe button is visible only while the shown tip contains the
 * newsletter address. The start-up checkbox writes its setting on each click, not when OK is
 * pressed. loadTips does its own file reading and decoding, so callers can use it without opening
 * the window.
 */
#include "mainwindow/frmTip.h"

#include "TextIds.h"
#include "mainwindow/Icons.h"
#include "mainwindow/WebPages.h"
#include "mainwindow/WindowFit.h"
#include "store/Felrapport.h"
#include "store/Paths.h"
#include "store/Prompter.h"
#include "store/Settings.h"
#include "store/TextTable.h"
#include "store/Windows1252.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace kestrova {

namespace {
const QString kSettings = QStringLiteral("Settings");
const QString kShowTips = QStringLiteral("ShowTipsAtStartup");
} // namespace

bool frmTip::shownAtStartup() {
    // The value is stored as text. A missing value defaults to "1", so tips show until switched
    // off, and anything other than "1" counts as off.
    return Settings::read(kSettings, kShowTips, QStringLiteral("1")) == u"1";
}

bool frmTip::loadTips(const QString& path, QStringList& tips) {
    // The list is emptied first, so a false return always leaves it empty.
    tips.clear();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // The whole file is decoded at once. If any byte sequence is not valid UTF-8, the result is
    // discarded and the raw bytes are decoded as Windows-1252 instead.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = Windows1252::decode(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Only one final newline is dropped. "a\nb\n" gives ["a","b"], but "a\n\n" gives ["a",""], and
    // blank lines in between stay as blank tips.
    if (text.endsWith(u'\n'))
        text.chop(1);
    // An empty file still counts as read: it returns true with no tips.
    if (text.isEmpty())
        return true;
    tips = text.split(u'\n');
    return true;
}

frmTip::frmTip(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmTip"));
    setWindowIcon(Icons::windowIcon());
    setWindowTitle(HämtaText(Txt::TipOfTheDay));
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("fraTip"));
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(pal);
    auto* heading = new QLabel(HämtaText(Txt::DidYouKnow));
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    heading->setFont(bold);
    m_tip = new QLabel;
    m_tip->setObjectName(QStringLiteral("lblTipText"));
    m_tip->setTextFormat(Qt::PlainText);
    m_tip->setWordWrap(true);
    m_tip->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    auto* pv = new QVBoxLayout(panel);
    pv->addWidget(heading);
    pv->addWidget(m_tip, 1);

    m_show = new QCheckBox(HämtaText(Txt::ShowTipsAtStartup));
    m_show->setObjectName(QStringLiteral("chkLoadTipsAtStartup"));
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto* next = new QPushButton(HämtaText(Txt::NextTip));
    next->setObjectName(QStringLiteral("cmdNextTip"));
    next->setAutoDefault(false);
    m_subscribe = new QPushButton(HämtaText(Txt::Subscribe));
    m_subscribe->setObjectName(QStringLiteral("cmdSubscribe"));
    m_subscribe->setAutoDefault(false);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(next);
    buttons->addWidget(m_subscribe);
    buttons->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(panel, 1);
    top->addLayout(buttons);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top, 1);
    v->addWidget(m_show);
    resize(480, 260);
    WindowFit::fitTitle(*this);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(next, &QPushButton::clicked, this, [this] { NextTip(); });
    // The setting is saved on every click, so closing the dialog any way keeps the choice.
    connectReported(m_show, &QCheckBox::clicked, this, QStringLiteral("frmTip_chkLoadTipsAtStartup_Click"),
                    [](bool on) {
                        Settings::save(kSettings, kShowTips, on ? QStringLiteral("1") : QStringLiteral("0"));
                    });
    connectReported(m_subscribe, &QPushButton::clicked, this, QStringLiteral("frmTip_cmdSubscribe"), [] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard restores the cursor even if opening the mail link throws.
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        WebPages::open(QStringLiteral("mailto:") + WebPages::newsletterAddress());
    });

    m_show->setChecked(shownAtStartup());
    QString name = HämtaText(Txt::TIPOFDAYTXT);
    // This file name is used when the text table has no entry for the tips file.
    if (name.isEmpty())
        name = QStringLiteral("TIPOFDAY.TXT");
    // A tips file of the user's own in the program folder comes before the one we ship.
    const QString own = Paths::inProgramFolder(name);
    // When loading succeeds but yields no tips, NextTip only hides Subscribe, and the label stays
    // empty.
    if (loadTips(QFile::exists(own) ? own : Paths::resource(name), m_tips)) {
        NextTip();
    } else {
        // If the file cannot be read, the label explains how to create the file, and Subscribe
        // stays hidden.
        m_subscribe->setVisible(false);
        m_tip->setText(
            QStringLiteral("That the ") + name +
            QStringLiteral(" file was not found? \n\nCreate a text file named ") + name +
            QStringLiteral(" using NotePad with 1 tip per line. Then place it in the same directory as "
                           "the application. "));
    }
}

QString frmTip::tip() const {
    return m_tip->text();
}

void frmTip::NextTip() {
    if (m_tips.isEmpty()) {
        m_subscribe->setVisible(false);
        return;
    }
    // m_current is 1-based. bounded(n) gives 0..n-1, so with 5 tips it lands on 1..5. Consecutive
    // picks can repeat the same tip.
    m_current = int(QRandomGenerator::global()->bounded(m_tips.size())) + 1;
    showTip();
}

void frmTip::showTip() {
    // value() returns an empty string for an index out of range, so m_current of 0 shows nothing
    // rather than failing.
    const QString tip = m_tips.value(m_current - 1);
    m_tip->setText(tip);
    m_subscribe->setVisible(tip.contains(WebPages::newsletterAddress()));
}

} // namespace kestrova
