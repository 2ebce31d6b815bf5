// The downloader's "Add movie": the chosen hit written into the collection, then its thumbnail.
#include "online/ui/frmZEMAGetMovie.h"

#include "model/Film.h"
#include "model/MediaTyp.h"
#include "online/OnlineAccount.h"
#include "online/ui/ThumbnailDownload.h"
#include "online/ui/frmZEMAbThumbPreview.h"
#include "store/Prompter.h"
#include "store/Settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTreeWidget>
#include <algorithm>

namespace kestrova {

// Adds the current hit to the collection. CheckMovie decides between a new movie and an update.
// Then either the IMDb path or the service path writes the movie. On success the method shows a
// confirmation, or it closes the dialog when "close after add" is checked.
void frmZEMAGetMovie::cmdAdd_Click() {
    QTreeWidgetItem* hit = m_hits->currentItem();
    if (!hit) {
        Prompter::current().message(QStringLiteral("Please select a movie to add"));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setEnabled(false);
    setBusy(true);
    // The guard runs on every return after this point, so the cancel branch and a failed write
    // also re-enable the dialog, pop the wait cursor and leave the busy state.
    const auto restore = qScopeGuard([this] {
        setEnabled(true);
        QApplication::restoreOverrideCursor();
        setBusy(false);
    });
    // The title is read before the write so the confirmation shows the name that was in the box
    // when Add was pressed.
    const QString title = m_movieTitle->text().trimmed();
    qint32 filmNr = 0;
    const int choice = CheckMovie(&filmNr);
    // 3 is CheckMovie's answer for Cancel, so nothing is written.
    if (choice == 3)
        return;
    const bool update = choice == 2;
    // Rows filled by FindMovieInIMDb carry the literal source text "IMDb". Every other row goes
    // through the service import.
    const bool fromIMDb = hit->text(Source) == QLatin1String("IMDb");
    // m_closing is set when a login problem closed the dialog during the download. In that case no
    // message or accept may follow.
    if (!(fromIMDb ? AddMovieFromIMDb(update, filmNr) : AddMovieFromZEMAb(update, filmNr)) || m_closing)
        return;
    const bool closeAfter = m_closeAfterAdd->isChecked();
    if (!closeAfter) {
        // Override cursors stack, so the wait cursor is popped around the modal message and pushed
        // again afterwards. That keeps the count balanced for the guard's own
        // restoreOverrideCursor.
        QApplication::restoreOverrideCursor();
        Prompter::current().message(update ? QStringLiteral("The movie '") + title +
                                                 QStringLiteral("' was updated!")
                                           : QStringLiteral("The movie '") + title +
                                                 QStringLiteral("'\r\nwas added to your collection!"));
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        accept();
    }
}

// 1 add as new, 2 update the movie of that title (its number in *filmNr), 3 do nothing.
int frmZEMAGetMovie::CheckMovie(qint32* filmNr) {
    // An empty title, or no stored movie with that title in "MovFilmNamn", returns 1 (add) without
    // asking.
    const QString title = m_movieTitle->text().trimmed();
    Film probe(m_db);
    if (title.isEmpty() || !probe.FinnsFilmMedID(QStringLiteral("MovFilmNamn"), title))
        return 1;
    // The pointer is normal while the question is open, and the wait cursor returns afterwards.
    QApplication::restoreOverrideCursor();
    const auto answer = Prompter::current().ask(
        QStringLiteral("You already have the movie '") + title +
            QStringLiteral(
                "' in your collection.\r\nDo you want to update data for this movie or do you want "
                "to add a new movie?\r\n\r\nYES = Update current movie\r\nNO = Add movie\r\n"
                "CANCEL = Do nothing"),
        Prompter::defaultTitle(), Prompter::Buttons::YesNoCancel, Prompter::Icon::Information);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Yes gives 2 together with the matching movie's number. No gives 1. Cancel, or any other
    // answer, gives 3.
    if (answer == Prompter::Answer::Yes) {
        *filmNr = probe.GetMatchingMovieID(QStringLiteral("MovFilmNamn"), title);
        return 2;
    }
    return answer == Prompter::Answer::No ? 1 : 3;
}

// The hit's record from the service, checked whole, with the titles and UPC the dialog chose.
std::optional<ImportedMovie> frmZEMAGetMovie::downloadedMovie(QTreeWidgetItem* hit) {
    // The callback runs when the session was lost during the fetch. It shows the reconnect status
    // and returns false once the dialog is closing.
    const MovieSearch::Record fetched = MovieSearch::fetchRecord(hit->text(Id), [this] {
        setStatus(QStringLiteral("You've been logged out. Reconnecting to ZEMAb..."));
        return !m_closing;
    });
    if (!fetched.error.isEmpty()) {
        // Login problems are already reported by handleLoginFailure, either on the status line or
        // by closing the dialog, so no second message is shown.
        if (handleLoginFailure(fetched.call))
            return std::nullopt;
        QApplication::restoreOverrideCursor();
        Prompter::current().message(fetched.error, Prompter::Icon::Warning);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Line breaks in the error become spaces so it fits the one-line status label.
        setStatus(QStringLiteral("ZEMAb Error: ") +
                  QString(fetched.error).replace(QLatin1String("\r\n"), QLatin1String(" ")));
        return std::nullopt;
    }
    ImportedMovie movie = fetched.record.movie;
    // The dialog's title boxes replace the record's titles, so an alternative title picked in the
    // aka list is the one stored.
    movie.title = m_movieTitle->text().trimmed();
    movie.originalTitle = m_originalTitle->text().trimmed();
    // A UPC cell of at least 10 characters replaces the record's UPC. Shorter or empty cells leave
    // the record's value.
    if (hit->text(Upcs).size() >= 10)
        movie.upc = hit->text(Upcs);
    const QString box = m_upc->text().trimmed();
    // In a UPC search, the typed code wins when it is one of the record's UPCs. For example, box
    // "123" with upcList "456, 123" stores "123".
    if (m_kind == Kind::Upc && !box.isEmpty() && movie.upcList.split(QStringLiteral(", ")).contains(box))
        movie.upc = box;
    MediaTyp media(m_db);
    // The DefaultMedia setting names a media type. Its ID is used only when MediaTyp finds that
    // name.
    const QString defaultMedia = Settings::read(QStringLiteral("Settings"), QStringLiteral("DefaultMedia"));
    if (!defaultMedia.isEmpty() && media.Finns(defaultMedia))
        movie.mediaTypId = media.ID;
    // validate returns an empty string when the movie may be written.
    if (const QString problem = MovieImport::validate(movie); !problem.isEmpty()) {
        QApplication::restoreOverrideCursor();
        Prompter::current().message(problem, Prompter::Icon::Warning);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return std::nullopt;
    }
    return movie;
}

// Fetches and checks the record, then writes it (as an update of filmNr when update is true). It
// tells the host whether a movie was added, remembers the record as the last online movie, and
// then offers the thumbnail.
bool frmZEMAGetMovie::AddMovieFromZEMAb(bool update, qint32 filmNr) {
    QTreeWidgetItem* hit = m_hits->currentItem();
    const std::optional<ImportedMovie> movie = downloadedMovie(hit);
    if (!movie)
        return false;
    Film film(m_db);
    const MovieImport::Outcome out = MovieImport::write(m_db, *movie, {update, filmNr}, film);
    if (m_host.movieStored)
        m_host.movieStored(out.filmNr, !update);
    // frmZEMASend::start reads this record to fill its service side without a second lookup.
    MovieSearch::LastOnline::movie = *movie;
    setStatus(QString());
    bool number = false;
    // An empty or non-numeric Images cell, or a count below 1, skips the thumbnail.
    // LoadLvwWithMovies empties the cell for a count of 0.
    if (const int images = hit->text(Images).toInt(&number); images >= 1 && number)
        DownloadThumb(film.ZEMAbID(), images);
    return true;
}

// The wait cursor is lifted for the whole method, since each step may prompt, and the guard pushes
// it back on every return. The checks run in order: ID present, ID numeric, signed-in user, third
// image option unchecked, overwrite confirmed. Then the second option opens the preview chooser;
// otherwise one image is fetched directly.
void frmZEMAGetMovie::DownloadThumb(const QString& onlineId, int images) {
    QApplication::restoreOverrideCursor();
    const auto cursor = qScopeGuard([] { QApplication::setOverrideCursor(Qt::WaitCursor); });
    Prompter& p = Prompter::current();
    if (onlineId.isEmpty())
        return p.message(QStringLiteral("ZEMAb ID is missing"));
    if (!MovieImport::isOnlineId(onlineId))
        return p.message(QStringLiteral("ZEMAb ID must be numeric"));
    const QString user = OnlineAccount::userCode();
    if (user.isEmpty())
        return p.message(
            QStringLiteral("Anonymous users are not allowed to download thumbnail images.\r\n"
                           "Please use the ZEMAb User Manager to create a ZEMAb User - for free."));
    if (m_imageOptions[2]->isChecked())
        return;
    if (!ThumbnailDownload::existing(onlineId).isEmpty() &&
        p.ask(QStringLiteral(
                  "You already have a thumbnail image with that ZEMAb ID.\r\nDo you want to overwrite "
                  "the existing thumbnail?"),
              Prompter::defaultTitle(), Prompter::Buttons::YesNo,
              Prompter::Icon::Question) != Prompter::Answer::Yes)
        return;
    if (m_imageOptions[1]->isChecked()) {
        // The chooser gets the host's thumbnailStored callback, so it reports a stored file the
        // same way as the direct fetch below.
        frmZEMAbThumbPreview chooser(onlineId, images, m_host.thumbnailStored, this);
        chooser.exec();
        return;
    }
    setStatus(QStringLiteral("ZEMAb: Checking thumbnail for ZEMAb ID ") + onlineId);
    const QString chosen = m_images->currentText();
    int index = 0;
    // "Image N" picks index N-1, so "Image 3" gives 2. Any other text, or a number below 1, gives
    // index 0.
    if (chosen.startsWith(QLatin1String("Image ")))
        index = std::max(0, chosen.mid(6).toInt() - 1);
    const ThumbnailDownload::Result r = ThumbnailDownload::fetch(onlineId, index, user);
    setStatus(QString());
    // A failed fetch may carry no message, and then it ends silently.
    if (!r.stored) {
        if (!r.message.isEmpty())
            p.message(r.message);
        return;
    }
    if (m_host.thumbnailStored)
        m_host.thumbnailStored(r.file);
}

} // namespace kestrova
