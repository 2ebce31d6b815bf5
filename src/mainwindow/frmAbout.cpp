/*
 * Builds the about dialog as a fixed black window holding a side picture, a read-only
 * yellow-on-black text, a black cover and a one-pixel red scan line laid over that text, and a
 * full-width button for the product site. All animation state lives in one Animation value. Two 50
 * ms timers step it. The slide timer calls slideStep and stops itself once sliding ends. The scan
 * timer calls coverAndScanStep on every tick while the dialog lives. After each step place() moves
 * the widgets to the positions the Animation holds.
 */
#include "mainwindow/frmAbout.h"

#include "mainwindow/Icons.h"
#include "mainwindow/Pictures.h"
#include "mainwindow/WebPages.h"
#include "store/Felrapport.h"
#include "store/Prompter.h"
#include "store/Version.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>

namespace kestrova {

namespace {
// Sizes are given in twips at 15 per pixel: the window is 4545 / 15 = 303 by 4500 / 15 = 300
// pixels.
constexpr int kTwipsPerPixel = 15;
constexpr int kWidth = 4545 / kTwipsPerPixel;
constexpr int kHeight = 4500 / kTwipsPerPixel;
constexpr int kTextLeft = 72;
constexpr int kButtonHeight = 24;
constexpr int kTimerMs = 50;
// Lowest row the scan line reaches before it turns back up; it equals the cover's starting height
// in Animation and the text area's height (300 - 24 = 276).
constexpr int kCoverStart = 276;

// The %1 takes the collection format version; the text is set once and never changes.
QString aboutText() {
    return QStringLiteral("Kestrova\n"
                          "Collection format %1\n"
                          "\n"
                          "Keeps track of your movie collection: titles, media, cast and credits, "
                          "loans, grades, covers and more, in one file per collection.\n"
                          "\n"
                          "Movie data online from ZEMAb, the free movie database of Kestrova users.\n"
                          "\n"
                          "Made by QEL Software.")
        .arg(Version::current());
}

// Without setAutoFillBackground a child widget does not paint its Window palette colour, and the
// cover and scan line would stay invisible.
void fill(QWidget* w, const QColor& colour) {
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
}
} // namespace

// Moves the picture one pixel (15 twips) right per tick. From -1035 it reaches -150 after (1035 -
// 150) / 15 = 59 ticks, leaving it at -10 pixels, partly outside the window. Calls after that
// change nothing.
void frmAbout::Animation::slideStep() {
    if (!sliding)
        return;
    sideLeftTwips += 15;
    if (sideLeftTwips >= -150)
        sliding = false;
}

// While the cover shrinks by one pixel and moves down by one, its bottom edge stays at 2 + 276 =
// 278, so the text is uncovered from the top down. The cover reaches height 2 after 274 ticks and
// is hidden on the next one. The scan line bounces between rows 1 and 276, taking 275 ticks each
// way.
void frmAbout::Animation::coverAndScanStep() {
    if (coverVisible) {
        if (coverHeight > 2)
            --coverHeight;
        else
            coverVisible = false;
        ++coverTop;
    }
    if (scanGoingDown) {
        ++scanTop;
        if (scanTop >= kCoverStart)
            scanGoingDown = false;
    } else {
        --scanTop;
        if (scanTop == 1)
            scanGoingDown = true;
    }
}

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(kWidth, kHeight);
    fill(this, Qt::black);

    // The text and the side picture share the 276 pixels above the 24-pixel button row.
    const int textHeight = kHeight - kButtonHeight;
    m_side = new QLabel(this);
    m_side->setObjectName(QStringLiteral("picSide"));
    // adjustSize makes the label exactly as large as the pixmap, so place() only has to move it.
    m_side->setPixmap(Pictures::aboutSide(textHeight));
    m_side->adjustSize();

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("txtAbout"));
    m_text->setReadOnly(true);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setGeometry(kTextLeft, 0, kWidth - kTextLeft, textHeight);
    QPalette pal = m_text->palette();
    // The Disabled group matters too: the text is disabled during loading, and without it the text
    // would be drawn in the style's greyed colours.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Base, Qt::black);
        pal.setColor(group, QPalette::Text, Qt::yellow);
    }
    m_text->setPalette(pal);
    runReported(QString(), [&] { m_text->setPlainText(aboutText()); });

    // The cover and the scan line are created after the text, so they stack above it as later
    // siblings.
    m_cover = new QWidget(this);
    m_cover->setObjectName(QStringLiteral("picCover"));
    fill(m_cover, Qt::black);
    m_scanLine = new QWidget(this);
    m_scanLine->setObjectName(QStringLiteral("linScan"));
    fill(m_scanLine, Qt::red);

    m_site = new QPushButton(QStringLiteral("(www.kestrova.org)"), this);
    m_site->setObjectName(QStringLiteral("cmdStd_0"));
    QFont bold = m_site->font();
    bold.setBold(true);
    m_site->setFont(bold);
    m_site->setGeometry(0, textHeight, kWidth, kButtonHeight);
    // With auto-default off, Enter in the dialog does not open the web page.
    m_site->setAutoDefault(false);
    connectReported(m_site, &QPushButton::clicked, this, QStringLiteral("frmAbout_cmdStd_Click"), [] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard puts the cursor back even if opening the page throws.
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        WebPages::open(WebPages::productSite());
    });

    runReported(QStringLiteral("frmAbout_Form_Load"), [&] {
        setWindowTitle(QStringLiteral("About Kestrova"));
        setWindowIcon(Icons::windowIcon());
        // Shown, never focused: the keys stay with the window (Esc closes it).
        m_text->setEnabled(false);
        m_slideTimer.setInterval(kTimerMs);
        m_scanTimer.setInterval(kTimerMs);
        connect(&m_slideTimer, &QTimer::timeout, this, [this] {
            m_animation.slideStep();
            // place() still runs on this last tick, so the picture is drawn at its final position.
            if (!m_animation.sliding)
                m_slideTimer.stop();
            place();
        });
        connect(&m_scanTimer, &QTimer::timeout, this, [this] {
            m_animation.coverAndScanStep();
            place();
        });
        // The first placement happens before the timers start, so the dialog opens with the cover
        // over the whole text and the picture off to the left.
        place();
        m_slideTimer.start();
        m_scanTimer.start();
    });
}

void frmAbout::place() {
    // Twips become pixels here: the starting -1035 puts the picture at -69 pixels.
    m_side->move(m_animation.sideLeftTwips / kTwipsPerPixel, 0);
    const int width = kWidth - kTextLeft;
    m_cover->setGeometry(kTextLeft, m_animation.coverTop, width, m_animation.coverHeight);
    m_cover->setVisible(m_animation.coverVisible);
    m_scanLine->setGeometry(kTextLeft, m_animation.scanTop, width, 1);
    // Raised on every placement so the scan line stays above the cover, which is moved and shown
    // again each tick.
    m_scanLine->raise();
}

} // namespace kestrova
