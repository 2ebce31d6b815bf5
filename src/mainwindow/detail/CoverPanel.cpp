/*
 * Shows a movie's thumbnail and its front and back covers on pages switched by a tab strip, with
 * buttons to view, add, delete and print each cover, play the movie file and edit its path.
 * showMovie takes the cover and movie paths from a Film and resets both covers. It decodes them
 * through VisaOmslag and setPicture at once only if the panel would be visible; otherwise
 * m_coversPending defers them to showEvent. VisaOmslag locates each file against the default cover
 * path, may replace the stored path with the one found, and emits corrected for the front.
 * setPicture emits edited, and so do the button commands that change a path. m_images 0 and 1 are
 * the covers and 2 is the thumbnail; m_buttons 2i is View and 2i+1 is Add/Delete for side i.
 */
#include "mainwindow/detail/CoverPanel.h"

#include "TextIds.h"
#include "mainwindow/MediaPlayer.h"
#include "mainwindow/Pictures.h"
#include "mainwindow/frmEditMoviePath.h"
#include "mainwindow/frmEditThumbnail.h"
#include "mainwindow/frmOmslag.h"
#include "model/CoverFiles.h"
#include "model/Film.h"
#include "model/System.h"
#include "model/Thumbnails.h"
#include "printing/ui/frmDVDCoverPrint.h"
#include "store/Felrapport.h"
#include "store/Prompter.h"
#include "store/TextTable.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrova {

namespace {

// Used for both cover frames, the thumbnail label and the size bound given to Pictures::load.
constexpr QSize kCoverArea(120, 170);

// named("fraCover", 1) gives "fraCover_1".
QString named(const char* base, int i) {
    return QString::fromLatin1(base) + u'_' + QString::number(i);
}

} // namespace

// title and zemabId are boxes held elsewhere: the title feeds the play tooltip and the ZEMAb id
// picks the thumbnail. The pages are built before connectButtons because it connects the widgets
// they create. refreshPlay then starts the play button disabled, since the movie path is still
// empty.
CoverPanel::CoverPanel(Database& db, QLineEdit* title, QLineEdit* zemabId)
    : m_db(db), m_title(title), m_zemabId(zemabId) {
    setObjectName(QStringLiteral("fraCovers"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    m_strip = new QTabBar;
    m_strip->setObjectName(QStringLiteral("tabCovers"));
    // Tab indices match the stacked pages, which currentChanged links index for index: 0
    // thumbnail, 1 covers.
    m_strip->addTab(QStringLiteral("Thumbnail"));
    m_strip->addTab(QStringLiteral("Covers"));
    m_pages = new QStackedWidget;
    m_pages->addWidget(buildThumbnailPage());
    m_pages->addWidget(buildCoverPage());
    v->addWidget(m_strip);
    v->addWidget(m_pages);
    auto* play = new QHBoxLayout;
    m_play = new QToolButton;
    m_play->setObjectName(QStringLiteral("imgPlayMovie"));
    m_play->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    m_editPath = new QToolButton;
    m_editPath->setObjectName(QStringLiteral("cmdEditMoviePath"));
    m_editPath->setText(QStringLiteral("..."));
    m_editPath->setToolTip(QStringLiteral("Edit path to movie"));
    play->addWidget(m_play);
    play->addWidget(m_editPath);
    play->addStretch();
    v->addLayout(play);
    v->addStretch();
    connectButtons();
    refreshPlay();
}

QWidget* CoverPanel::buildThumbnailPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    // Unlike the covers, the thumbnail label is placed by the layout and has no error label.
    m_images[2] = new QLabel;
    m_images[2]->setObjectName(QStringLiteral("imgCover_2"));
    m_images[2]->setFixedSize(kCoverArea);
    m_images[2]->setAlignment(Qt::AlignCenter);
    m_images[2]->setFrameShape(QFrame::StyledPanel);
    m_editThumb = new QPushButton(QStringLiteral("Edit"));
    m_editThumb->setObjectName(QStringLiteral("cmdEditThumbnail"));
    v->addWidget(m_images[2]);
    v->addWidget(m_editThumb);
    return page;
}

QWidget* CoverPanel::buildCoverPage() {
    auto* page = new QWidget;
    auto* g = new QGridLayout(page);
    // i is 0 for the front cover and 1 for the back.
    for (int i = 0; i < 2; ++i) {
        m_frames[i] = new QFrame;
        m_frames[i]->setObjectName(named("fraCover", i));
        m_frames[i]->setFixedSize(kCoverArea);
        m_frames[i]->setFrameShape(QFrame::StyledPanel);
        // The image is a child of the frame, not in a layout: setPicture gives it a fitted
        // geometry, and it stays hidden until a picture loads.
        m_images[i] = new QLabel(m_frames[i]);
        m_images[i]->setObjectName(named("imgCover", i));
        m_images[i]->setScaledContents(true);
        m_images[i]->hide();
        // Watched for double clicks, see eventFilter.
        m_images[i]->installEventFilter(this);
        // The error label overlays the top of the frame and shows only through clearPicture(i,
        // true).
        m_errors[i] = new QLabel(HämtaText(Txt::IncorrectPathToCover), m_frames[i]);
        m_errors[i]->setObjectName(named("lblCoverError", i));
        m_errors[i]->setWordWrap(true);
        m_errors[i]->setGeometry(4, 4, kCoverArea.width() - 8, 40);
        m_errors[i]->hide();
        m_buttons[2 * i] = new QPushButton(QStringLiteral("View"));
        m_buttons[2 * i]->setObjectName(named("cmdOmslag", 2 * i));
        // View stays disabled until setPicture shows a picture.
        m_buttons[2 * i]->setEnabled(false);
        m_buttons[2 * i + 1] = new QPushButton(QStringLiteral("Add"));
        m_buttons[2 * i + 1]->setObjectName(named("cmdOmslag", 2 * i + 1));
        m_print[i] = new QToolButton;
        m_print[i]->setObjectName(named("imgCoverPrint", i));
        m_print[i]->setIcon(QIcon::fromTheme(QStringLiteral("document-print")));
        m_print[i]->setText(QStringLiteral("Print"));
        m_print[i]->setToolTip(QStringLiteral("Print DVD cover"));
        // The print button sits by the caption, so View and Add/Delete keep their width.
        auto* head = new QHBoxLayout;
        head->addWidget(new QLabel(i == 0 ? QStringLiteral("Front") : QStringLiteral("Back")));
        head->addStretch();
        head->addWidget(m_print[i]);
        g->addLayout(head, 0, i);
        g->addWidget(m_frames[i], 1, i);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(m_buttons[2 * i]);
        buttons->addWidget(m_buttons[2 * i + 1]);
        g->addLayout(buttons, 2, i);
    }
    return page;
}

void CoverPanel::connectButtons() {
    connectReported(m_strip, &QTabBar::currentChanged, this, QStringLiteral("frmMain_tabCovers_Click"),
                    [this](int page) { m_pages->setCurrentIndex(page); });
    // The lambdas capture i by value, so each side's buttons act on their own cover.
    for (int i = 0; i < 2; ++i) {
        connectReported(m_buttons[2 * i], &QPushButton::clicked, this,
                        QStringLiteral("frmMain_cmdOmslag_Click"), [this, i] { viewCover(i); });
        connectReported(m_buttons[2 * i + 1], &QPushButton::clicked, this,
                        QStringLiteral("frmMain_cmdOmslag_Click"), [this, i] { addOrDeleteCover(i); });
        connectReported(m_print[i], &QToolButton::clicked, this,
                        QStringLiteral("frmMain_imgCoverPrint_Click"), [this, i] { printCover(i); });
    }
    connectReported(m_play, &QToolButton::clicked, this, QStringLiteral("imgPlayMovie_Click"),
                    &CoverPanel::playMovie);
    connectReported(m_editPath, &QToolButton::clicked, this, QStringLiteral("frmMain_cmdEditMoviePath_Click"),
                    &CoverPanel::editMoviePath);
    connectReported(m_editThumb, &QPushButton::clicked, this,
                    QStringLiteral("frmMain_cmdEditThumbnail_Click"), &CoverPanel::editThumbnail);
}

void CoverPanel::showPage(int page) {
    // Setting the tab emits currentChanged, which switches the stacked page.
    m_strip->setCurrentIndex(page);
}

// Showing

void CoverPanel::showMovie(const Film& film) {
    // Reset so a correction made for the previous movie is not reported for this one.
    m_corrected = false;
    m_paths = {film.OmslagSökväg1(), film.OmslagSökväg2()};
    for (int i = 0; i < 2; ++i) {
        clearPicture(i, false);
        // The caption follows whether the side has a stored path: Add when empty, the Delete text
        // otherwise.
        m_buttons[2 * i + 1]->setText(m_paths[i].isEmpty() ? QStringLiteral("Add")
                                                           : HämtaText(Txt::Delete_168));
    }
    // Decoding a large cover is the slow part of showing a movie: while another page of the pane is
    // in front, it waits until the Movie page is shown.
    m_coversPending = true;
    // isVisibleTo is false while an ancestor page is hidden, so decoding then waits for showEvent.
    if (isVisibleTo(window()))
        loadCovers();
    // The path is set before refreshPlay so the tooltip and playableChanged describe this movie.
    m_moviePath = film.MoviePath();
    refreshPlay();
    // VisaThumbnail reads the ZEMAb box's current text, not the Film, so it shows whatever id that
    // box holds now.
    VisaThumbnail();
}

void CoverPanel::loadCovers() {
    // Cleared first, so a later showEvent does not decode the same covers again.
    m_coversPending = false;
    for (int i = 0; i < 2; ++i)
        VisaOmslag(i);
}

void CoverPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Decodes only when showMovie left covers waiting.
    if (m_coversPending)
        runReported(QStringLiteral("frmMain_VisaOmslag"), [this] { loadCovers(); });
}

void CoverPanel::clear() {
    m_corrected = false;
    m_coversPending = false;
    // Nothing is pending after a clear, so showing the panel decodes nothing.
    m_paths = {};
    for (int i = 0; i < 2; ++i) {
        clearPicture(i, false);
        m_buttons[2 * i + 1]->setText(QStringLiteral("Add"));
    }
    m_moviePath.clear();
    refreshPlay();
    m_thumbnail.clear();
    m_images[2]->clear();
}

void CoverPanel::VisaOmslag(int i) {
    // An empty path leaves the side as showMovie or clear left it, with no error label.
    if (m_paths[i].isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor on every return, including the not-found and failed-load
    // paths.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    System system(m_db);
    system.GetSystemParams();
    // The front flag and the default cover path are passed to locate; an empty result path means
    // the file was not found, and the error label is shown.
    const CoverFiles::Located found = CoverFiles::locate(m_paths[i], i == 0, system.DefaultCoverPath());
    if (found.path.isEmpty()) {
        clearPicture(i, true);
        return;
    }
    // A corrected path replaces the side's path for both covers, so storedCover later uses the
    // located file.
    if (found.corrected) {
        m_paths[i] = found.path;
        // Only the front cover's correction is offered for saving.
        if (i == 0) {
            m_corrected = true;
            emit corrected();
        }
    }
    setPicture(i, found.path);
}

void CoverPanel::setPicture(int i, const QString& path) {
    QLabel* image = m_images[i];
    // Skips decoding when the same file is already shown; callers that must reload clear the path
    // property first.
    if (image->isVisible() && image->property("path").toString() == path)
        return;
    const QImage picture = Pictures::load(path, kCoverArea);
    // A file that cannot be decoded is treated like a missing one: the error label is shown.
    if (picture.isNull()) {
        clearPicture(i, true);
        return;
    }
    // The label is fitted inside kCoverArea, and scaled contents stretch the pixmap to that
    // rectangle.
    image->setGeometry(Pictures::fit(picture.size(), kCoverArea));
    image->setPixmap(QPixmap::fromImage(picture));
    // The path property is what viewCover opens and what the skip check above compares.
    image->setProperty("path", path);
    image->show();
    m_errors[i]->hide();
    m_buttons[2 * i]->setEnabled(true);
    emit edited();
}

void CoverPanel::clearPicture(int i, bool showError) {
    m_images[i]->clear();
    m_images[i]->hide();
    // Clearing the property means viewCover does nothing and the next setPicture cannot skip.
    m_images[i]->setProperty("path", QString());
    m_buttons[2 * i]->setEnabled(false);
    m_errors[i]->setVisible(showError);
}

void CoverPanel::VisaThumbnail() {
    // m_thumbnail is set only after a successful decode, so thumbnail() is empty when the file is
    // missing or unreadable.
    m_thumbnail.clear();
    m_images[2]->clear();
    const QString file = Thumbnails::find(m_zemabId->text().trimmed());
    if (file.isEmpty())
        return;
    const QImage picture = Pictures::load(file, kCoverArea);
    if (picture.isNull())
        return;
    m_thumbnail = file;
    m_images[2]->setPixmap(QPixmap::fromImage(picture));
}

QString CoverPanel::storedCover(int i) const {
    System system(m_db);
    system.GetSystemParams();
    // m_paths may hold a path corrected by VisaOmslag, so the stored form follows the located
    // file.
    return CoverFiles::storedForm(m_paths[i], system.DefaultCoverPath());
}

// Buttons

void CoverPanel::addOrDeleteCover(int i) {
    // With a path, the button acts as Delete: the path is dropped at once, with no dialog.
    if (!m_paths[i].isEmpty()) {
        m_paths[i].clear();
        m_buttons[2 * i + 1]->setText(QStringLiteral("Add"));
        clearPicture(i, false);
        emit edited();
        return;
    }
    System system(m_db);
    system.GetSystemParams();
    // The dialog opens in the default cover folder, or in the program's covers folder when none is
    // set.
    const QString folder =
        system.DefaultCoverPath().isEmpty() ? CoverFiles::programCovers() : system.DefaultCoverPath();
    const QString chosen = Prompter::current().openFile(
        HämtaText(Txt::OpenCover), folder,
        {QStringLiteral("Pictures (*.jpg *.jpeg *.png *.gif *.bmp)"), QStringLiteral("All files (*)")});
    // Cancelling leaves the side unchanged.
    if (chosen.isEmpty())
        return;
    // Forces setPicture to decode again even when the same file is chosen.
    m_images[i]->setProperty("path", QString());
    m_paths[i] = chosen;
    m_buttons[2 * i + 1]->setText(HämtaText(Txt::Delete_168));
    // If the file is not found, the side shows the error label but keeps the path and the Delete
    // caption.
    VisaOmslag(i);
    emit edited();
}

void CoverPanel::viewCover(int i) {
    // Uses the shown picture's path, not m_paths, so a cover that failed to load opens nothing.
    const QString path = m_images[i]->property("path").toString();
    if (path.isEmpty())
        return;
    frmOmslag viewer(path, window());
    viewer.exec();
}

void CoverPanel::printCover(int i) {
    if (m_paths[i].isEmpty()) {
        Prompter::current().message(QStringLiteral("Add cover first"));
        return;
    }
    System system(m_db);
    system.GetSystemParams();
    frmDVDCoverPrint dialog(system.DefaultCoverPath(), window());
    // The print dialog runs only when it accepts the cover.
    if (dialog.setDVDCover(m_paths[i]))
        dialog.exec();
}

bool CoverPanel::eventFilter(QObject* watched, QEvent* event) {
    for (int i = 0; i < 2; ++i) {
        // A double click views only while View is enabled, i.e. a picture is shown; the event is
        // still passed on.
        if (watched == m_images[i] && event->type() == QEvent::MouseButtonDblClick &&
            m_buttons[2 * i]->isEnabled())
            runReported(QStringLiteral("frmMain_imgCover_DblClick"), [this, i] { viewCover(i); });
    }
    return QWidget::eventFilter(watched, event);
}

// The movie file

void CoverPanel::refreshPlay() {
    // With title "Alien" the tooltip reads "Play Alien"; with an empty title it reads "Play
    // movie".
    const bool playable = canPlay();
    m_play->setEnabled(playable);
    const QString title = m_title->text();
    m_play->setToolTip(!playable         ? QStringLiteral("There is no movie to play")
                       : title.isEmpty() ? QStringLiteral("Play movie")
                                         : QStringLiteral("Play ") + title);
    // Emitted on every refresh, even when playability has not changed.
    emit playableChanged(playable);
}

void CoverPanel::playMovie() {
    // Checked again because the command is public and can be called while the button is disabled.
    if (!canPlay())
        return;
    System system(m_db);
    system.GetSystemParams();
    MediaPlayer::play(m_moviePath, system.DefaultMoviePath());
}

void CoverPanel::editMoviePath() {
    System system(m_db);
    system.GetSystemParams();
    const QString path = frmEditMoviePath::ask(m_moviePath, system.DefaultMoviePath(), window());
    // An empty result or the unchanged path leaves the movie path alone and emits nothing.
    if (path.isEmpty() || path == m_moviePath)
        return;
    m_moviePath = path;
    refreshPlay();
    emit edited();
}

void CoverPanel::editThumbnail() {
    const QString id = m_zemabId->text().trimmed();
    // The id is trimmed and must be present and valid before the dialog opens.
    if (id.isEmpty()) {
        Prompter::current().message(QStringLiteral("ZEMAb ID is missing"));
        return;
    }
    if (!Thumbnails::isValidId(id)) {
        Prompter::current().message(QStringLiteral("ZEMAb ID must be numeric"));
        return;
    }
    frmEditThumbnail manager(id, window());
    // The thumbnail refreshes on each change while the dialog is open, and once more after it
    // closes.
    connect(&manager, &frmEditThumbnail::thumbnailChanged, this, &CoverPanel::VisaThumbnail);
    manager.exec();
    VisaThumbnail();
}

} // namespace kestrova
