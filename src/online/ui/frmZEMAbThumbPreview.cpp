/*
 * Downloads a movie's online thumbnails into a ThumbGrid, shows the selected one large, and stores
 * the chosen image through Thumbnails::add, passing the stored file to the caller's callback. The
 * constructor only builds the widgets and schedules load() from the event loop. load() checks the
 * account and the id, asks OnlineThumbs which places exist, and fetches them with downloadAll.
 * Supporters can then choose freely, while everyone else has the first image selected
 * automatically. m_busy is set while downloading, and during that time cell choices, closing and
 * done() are all ignored, so the temp files that done() removes stay in place until the downloads
 * end.
 */
#include "online/ui/frmZEMAbThumbPreview.h"

#include "model/Thumbnails.h"
#include "online/OnlineAccount.h"
#include "online/ui/OnlineThumbs.h"
#include "online/ui/ThumbGrid.h"
#include "store/Felrapport.h"
#include "store/Prompter.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kestrova {

// The id is trimmed, so an id made only of blanks counts as empty. totalAntal is used only in the
// download status text.
frmZEMAbThumbPreview::frmZEMAbThumbPreview(const QString& zemabId, int totalAntal,
                                           std::function<void(const QString&)> thumbnailStored,
                                           QWidget* parent)
    : QDialog(parent), m_id(zemabId.trimmed()), m_total(totalAntal), m_stored(std::move(thumbnailStored)) {
    setObjectName(QStringLiteral("frmZEMAbThumbPreview"));
    setWindowTitle(QStringLiteral("Thumbnail preview"));
    m_grid = new ThumbGrid;
    m_large = new QLabel;
    m_large->setObjectName(QStringLiteral("imgLarge"));
    m_large->setFixedSize(170, 240);
    m_large->setAlignment(Qt::AlignCenter);
    m_large->setFrameShape(QFrame::Box);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_status->setMinimumWidth(300);
    m_select = new QPushButton(QStringLiteral("Select this image"));
    m_select->setObjectName(QStringLiteral("cmdSelect"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    // Both buttons start disabled. cellChosen enables Select once the shown cell has an image, and
    // load enables Cancel only after a supporter's downloads finish.
    for (QPushButton* b : {m_select, m_cancel}) {
        b->setEnabled(false);
        b->setAutoDefault(false);
    }
    auto* left = new QVBoxLayout;
    left->addWidget(m_grid);
    left->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_select);
    buttons->addWidget(m_cancel);
    left->addLayout(buttons);
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(m_large);
    auto* root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addWidget(m_status);
    const QString name = QStringLiteral("frmZEMAbThumbPreview_");
    // Clicks and keyboard moves both go to cellChosen, which ignores them while downloads are
    // running.
    connectReported(m_grid, &ThumbGrid::clicked, this, name + QStringLiteral("imgThumb_Click"),
                    [this](int c) { cellChosen(c); });
    connectReported(m_grid, &ThumbGrid::moved, this, name + QStringLiteral("Form_KeyDown"),
                    [this](int c) { cellChosen(c); });
    // A double-click on an empty cell, or during downloads, does nothing. Otherwise it selects the
    // cell, stores its image and accepts.
    connectReported(m_grid, &ThumbGrid::doubleClicked, this, name + QStringLiteral("imgThumb_DblClick"),
                    [this](int c) {
                        if (m_grid->hasPicture(c) && !m_busy) {
                            cellChosen(c);
                            selectImage();
                        }
                    });
    connectReported(m_select, &QPushButton::clicked, this, name + QStringLiteral("cmdSelect_Click"),
                    &frmZEMAbThumbPreview::selectImage);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // With no id, the dialog rejects itself as soon as the event loop runs, without contacting the
    // service.
    if (m_id.isEmpty()) {
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    // load() runs 50 ms after construction from the event loop, under the tmrLoad report name, so
    // its errors are reported like those of the other handlers.
    QTimer::singleShot(50, this, [this] {
        runReported(QStringLiteral("frmZEMAbThumbPreview_tmrLoad"), [this] { load(); });
    });
}

void frmZEMAbThumbPreview::setStatus(const QString& text) {
    m_status->setText(text);
}

// Each failed check shows a message and rejects the dialog.
void frmZEMAbThumbPreview::load() {
    Prompter& p = Prompter::current();
    if (OnlineAccount::userCode().isEmpty()) {
        p.message(QStringLiteral("User ID can not be found. Please use the ZEMAb User Manager to add your "
                                 "login information."));
        return reject();
    }
    if (!OnlineThumbs::isMovieId(m_id)) {
        p.message(QStringLiteral("ZEMAb ID must be numeric"));
        return reject();
    }
    m_busy = true;
    const OnlineThumbs::Places places = OnlineThumbs::available(m_id, true);
    // m_busy must be cleared before reject(), because done() does nothing while it is set.
    if (!places.ok || places.indexes.isEmpty()) {
        m_busy = false;
        p.message(places.ok ? QStringLiteral("No thumbs found!") : places.error);
        return reject();
    }
    const bool supporter = OnlineSession::IsSupporter;
    // For example, if the places are {2, 5, 7}, a supporter downloads all three, while anyone else
    // downloads only place 2.
    const QList<int> wanted = supporter ? places.indexes : places.indexes.mid(0, 1);
    const bool fetched = downloadAll(wanted);
    // This is cleared before cellChosen, which returns early while busy, and before the reject
    // below.
    m_busy = false;
    setStatus(QString());
    if (!fetched)
        return reject();
    // The frame starts on the first place, or on the first image when that place is empty.
    cellChosen(m_grid->hasPicture(0) ? 0 : wanted.first());
    m_grid->setFocus();
    // For a non-supporter, selectImage stores the first image and accepts. If it found no file,
    // the dialog is still visible and is rejected instead.
    if (!supporter) {
        p.message(QStringLiteral("Previewing all available images is a bandwidth demanding ZEMAb feature\r\n"
                                 "and is only available for ZEMAb Supporters. You can still download any\r\n"
                                 "image you want by selecting the option 'Download image with index'."));
        selectImage();
        if (isVisible())
            reject();
        return;
    }
    m_cancel->setEnabled(true);
}

// The status shows place number plus one over m_total, not a running count. With places {0, 3} and
// a total of 12, it reads "1/12" and then "4/12". The first failed fetch shows its error and stops
// the loop; cells already filled keep their pictures.
bool frmZEMAbThumbPreview::downloadAll(const QList<int>& indexes) {
    for (const int n : indexes) {
        setStatus(QStringLiteral("ZEMAb: Downloading image %1/%2...").arg(n + 1).arg(m_total));
        QString error;
        const QString cell = OnlineThumbs::fetchPair(m_id, n, &error);
        if (cell.isEmpty()) {
            Prompter::current().message(error, Prompter::Icon::Warning);
            return false;
        }
        m_grid->setPicture(n, cell);
    }
    return true;
}

void frmZEMAbThumbPreview::cellChosen(int cell) {
    if (m_busy)
        return;
    m_grid->select(cell);
    // The large image is temp file 0 for that cell. Select is enabled only when that path is
    // non-empty.
    const QString large = OnlineThumbs::tempFile(0, cell);
    OnlineThumbs::show(m_large, large, m_large->size());
    m_select->setEnabled(!large.isEmpty());
}

void frmZEMAbThumbPreview::selectImage() {
    // Uses the grid's current selection, so it stores whatever cellChosen last framed. The temp
    // file's suffix becomes the stored thumbnail's extension. The callback is optional.
    const QString file = OnlineThumbs::tempFile(0, m_grid->selected());
    if (file.isEmpty())
        return;
    const QString extension = QFileInfo(file).suffix();
    const QString stored = Thumbnails::add(m_id, file, extension);
    if (m_stored)
        m_stored(stored);
    accept();
}

void frmZEMAbThumbPreview::closeEvent(QCloseEvent* event) {
    // Refusing the close while busy keeps the window open until downloads end.
    if (m_busy) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void frmZEMAbThumbPreview::done(int result) {
    // Ignored while busy. Otherwise the temp files are removed on every accept, reject or cancel.
    if (m_busy)
        return;
    OnlineThumbs::removeTempFiles();
    QDialog::done(result);
}

} // namespace kestrova
