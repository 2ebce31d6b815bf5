/*
 * A dialog for one movie's thumbnail, keyed by its ZEMAb ID. It can download the thumbnail from
 * ZEMAb, add a local picture file, or delete the stored one. After each action, refresh looks up
 * the stored file and decides which controls to show. When no picture is shown, Add, the size note
 * and Download are available; when a picture is shown, only Delete is. Each add, download or
 * removal that changes the stored file emits thumbnailChanged so the opener can update its own
 * view.
 */
#include "mainwindow/frmEditThumbnail.h"

#include "mainwindow/Pictures.h"
#include "model/MovieImport.h"
#include "model/Thumbnails.h"
#include "online/OnlineAccount.h"
#include "online/ui/ThumbnailDownload.h"
#include "store/Felrapport.h"
#include "store/Paths.h"
#include "store/Prompter.h"
#include "store/Settings.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrova {

frmEditThumbnail::frmEditThumbnail(const QString& zemabId, QWidget* parent) : QDialog(parent), m_id(zemabId) {
    setObjectName(QStringLiteral("frmEditThumbnail"));
    setWindowTitle(QStringLiteral("Thumbnail Manager"));
    m_idBox = new QLineEdit(zemabId);
    m_idBox->setObjectName(QStringLiteral("txtZEMAbID"));
    m_idBox->setReadOnly(true);
    auto* online = new QGroupBox(QStringLiteral("Download thumbnail from ZEMAb"));
    m_download = new QPushButton(QStringLiteral("Download thumbnail from ZEMAb"));
    m_download->setObjectName(QStringLiteral("cmdDownload"));
    (new QVBoxLayout(online))->addWidget(m_download);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_status->setFrameShape(QFrame::StyledPanel);
    auto* local = new QGroupBox(QStringLiteral("Local thumbnail"));
    m_picture = new QLabel;
    m_picture->setObjectName(QStringLiteral("imgThumbnail"));
    // The picture label has the thumbnail's fixed size, and refresh loads the image scaled to this
    // size.
    m_picture->setFixedSize(Thumbnails::kWidth, Thumbnails::kHeight);
    m_picture->setAlignment(Qt::AlignCenter);
    m_add = new QPushButton(QStringLiteral("Add local thumbnail"));
    m_add->setObjectName(QStringLiteral("cmdAddLocal"));
    m_delete = new QPushButton(QStringLiteral("Delete local thumbnail"));
    m_delete->setObjectName(QStringLiteral("cmdDeleteLocal"));
    m_note = new QLabel(
        QStringLiteral("Any thumbnail must be maximum 25,000 bytes, 170 pixels wide and 240 pixels high."));
    m_note->setWordWrap(true);
    auto* lv = new QVBoxLayout(local);
    lv->addWidget(m_picture, 0, Qt::AlignHCenter);
    lv->addWidget(m_add);
    lv->addWidget(m_note);
    lv->addWidget(m_delete);
    auto* exit = new QPushButton(QStringLiteral("&Exit"));
    exit->setObjectName(QStringLiteral("cmdExit"));
    auto* v = new QVBoxLayout(this);
    auto* idRow = new QHBoxLayout;
    idRow->addWidget(new QLabel(QStringLiteral("ZEMAb ID")));
    idRow->addWidget(m_idBox);
    v->addLayout(idRow);
    v->addWidget(online);
    v->addWidget(local);
    v->addWidget(exit, 0, Qt::AlignRight);
    v->addWidget(m_status);
    connectReported(m_add, &QPushButton::clicked, this, QStringLiteral("frmEditThumbnail_cmdAddLocal_Click"),
                    &frmEditThumbnail::addLocal);
    connectReported(m_delete, &QPushButton::clicked, this,
                    QStringLiteral("frmEditThumbnail_cmdDeleteLocal_Click"), &frmEditThumbnail::deleteLocal);
    connectReported(m_download, &QPushButton::clicked, this,
                    QStringLiteral("frmEditThumbnail_cmdDownload_Click"), &frmEditThumbnail::download);
    // Exit closes the dialog with accept. Any change has already been stored and signalled, so
    // nothing is left to commit.
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    refresh();
}

// The picture counts as shown only if a stored file is found and it also loads. A file that exists
// but cannot be read leaves Add and Download available, as if there were no thumbnail.
void frmEditThumbnail::refresh() {
    const QString file = Thumbnails::find(m_id);
    const QImage image = file.isEmpty() ? QImage() : Pictures::load(file, m_picture->size());
    m_picture->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    const bool shown = !image.isNull();
    m_add->setVisible(!shown);
    m_note->setVisible(!shown);
    m_delete->setVisible(shown);
    m_download->setEnabled(!shown);
}

// Needs a signed-in ZEMAb user: with no user code it only shows a message. The status label shows
// the check while the fetch runs and is cleared afterwards. Only a stored result emits
// thumbnailChanged and refreshes the picture.
void frmEditThumbnail::download() {
    Prompter& p = Prompter::current();
    const QString user = OnlineAccount::userCode();
    if (user.isEmpty())
        return p.message(
            QStringLiteral("Anonymous users are not allowed to download thumbnail images.\r\n"
                           "Please use the ZEMAb User Manager to create a ZEMAb User - for free."));
    m_status->setText(QStringLiteral("ZEMAb: Checking thumbnail for ZEMAb ID ") + m_id);
    // The ID is passed through MovieImport::sevenDigits before the fetch, together with the user
    // code.
    const ThumbnailDownload::Result r = ThumbnailDownload::fetchFirst(MovieImport::sevenDigits(m_id), user);
    m_status->clear();
    if (!r.stored) {
        // A failed fetch with an empty message ends silently; a non-empty one is shown to the
        // user.
        if (!r.message.isEmpty())
            p.message(r.message);
        return;
    }
    m_status->setText(QStringLiteral("ZEMAb: Download complete."));
    emit thumbnailChanged();
    refresh();
}

void frmEditThumbnail::addLocal() {
    // The file dialog starts in the folder last used to add a thumbnail, falling back to the
    // program folder. The folder of each chosen file is saved for next time, even if the file is
    // then rejected.
    const QString start =
        Settings::read(QStringLiteral("ZEMAb"), QStringLiteral("AddLocalThumbPath"), Paths::programFolder());
    const QString file = Prompter::current().openFile(QStringLiteral("Add local thumbnail"), start,
                                                      {QStringLiteral("Pictures (*.jpg)")});
    // Cancelling the file dialog changes nothing, and only the view is refreshed.
    if (file.isEmpty()) {
        refresh();
        return;
    }
    Settings::save(QStringLiteral("ZEMAb"), QStringLiteral("AddLocalThumbPath"),
                   QFileInfo(file).absolutePath());
    QString extension;
    const Thumbnails::Check result = Thumbnails::check(file, &extension);
    // The pane shows only these three; a BMP would be stored and never seen.
    if (result == Thumbnails::Check::Ok && extension == u"bmp") {
        Prompter::current().message(QStringLiteral("Thumbnails of type BMP cannot be shown; please use a "
                                                   "JPEG, PNG or GIF picture."));
        return;
    }
    if (result != Thumbnails::Check::Ok) {
        Prompter::current().message(Thumbnails::message(result));
        return;
    }
    // Stored under the movie's ID with the extension found by check. The dialog then closes with
    // accept, after telling the user it worked.
    Thumbnails::add(m_id, file, extension);
    emit thumbnailChanged();
    refresh();
    Prompter::current().message(QStringLiteral("Local thumbnail was added."));
    accept();
}

void frmEditThumbnail::deleteLocal() {
    // Only a positive count from remove signals a change and tells the user. When nothing was
    // removed, the view is still refreshed.
    if (Thumbnails::remove(m_id) > 0) {
        emit thumbnailChanged();
        Prompter::current().message(QStringLiteral("Local thumbnail was removed"));
    }
    refresh();
}

} // namespace kestrova
