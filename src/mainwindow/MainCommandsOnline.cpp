// The main window's commands of the online movie data: download (F7) and sending (F8).
#include "mainwindow/DetailPane.h"
#include "mainwindow/MainCommands.h"
#include "mainwindow/MovieListModel.h"
#include "mainwindow/detail/CoverPanel.h"
#include "mainwindow/detail/FilmPage.h"
#include "mainwindow/frmMain.h"
#include "model/Credit.h"
#include "model/Film.h"
#include "online/ui/frmZEMAGetMovie.h"
#include "online/ui/frmZEMASend.h"
#include "online/ui/frmZEMAbThumbGenerator.h"
#include "store/Prompter.h"

#include <QAction>
#include <QLineEdit>

namespace kestrova {

// A movie the downloader wrote: its list row added or refreshed from the stored record, the count
// shown, the collection marked as changed, and the pane cleared.
void MainCommands::movieStoredOnline(qint32 filmNr, bool added) {
    w.m_collection.setChanged();
    if (!w.m_pane->loadFilm(filmNr))
        return;
    w.m_pane->VisaFilm();
    if (added)
        w.addListRow();
    else
        w.updateListRow();
    w.showCount();
    w.m_pane->RensaForm();
    w.FixaKnappar(false, false);
    w.action(QStringLiteral("mnuKopieraFilm"))->setEnabled(false);
    w.clearSelection();
}

void MainCommands::downloadMovieData() {
    // Adding clears the pane: its edits are saved or dropped first.
    if (!w.KollaOmSparaFilm())
        return;
    const FilmPage& page = w.m_pane->filmPage();
    const QString original = page.originalTitle->text().trimmed();
    frmZEMAGetMovie::Host host;
    host.movieStored = [this](qint32 filmNr, bool added) { movieStoredOnline(filmNr, added); };
    frmZEMAGetMovie dlg(w.m_collection.db(), host, &w);
    dlg.start(original.isEmpty() ? page.title->text() : original, page.zemabId->text().trimmed(),
              page.upc->text());
    dlg.exec();
}

// The ZEMAb ID the service gave the movie: stored with it, and shown when the pane shows it.
void MainCommands::onlineIdStored(qint32 filmNr, const QString& id) {
    Film film(w.m_collection.db());
    if (!film.Finns(filmNr))
        return;
    film.setZEMAbID(id);
    film.SaveZEMAbID();
    w.m_collection.setChanged();
    if (w.m_shownId != filmNr || !w.m_pane->loadFilm(filmNr))
        return;
    w.m_pane->VisaFilm();
    w.updateListRow();
    w.FixaKnappar(true, false);
}

void MainCommands::sendMovieData() {
    DetailPane& pane = *w.m_pane;
    const FilmPage& page = pane.filmPage();
    frmZEMASend::Opening opening;
    opening.hasMovie = w.m_shownId != 0;
    opening.unsaved = w.paneChanged();
    opening.year = page.year->text();
    opening.originalTitle = page.originalTitle->text();
    for (const Credit& c : pane.credits())
        opening.creditNames.append(c.CreditedPeopleName);
    if (const QString refused = frmZEMASend::openingRefusal(opening); !refused.isEmpty())
        return Prompter::current().message(refused);
    MovieSend::MovieData local = MovieSend::localData(w.m_collection.db(), pane.film());
    local.title = page.originalTitle->text().trimmed();
    local.upc = page.upc->text().trimmed();
    local.runtime = page.runtime->text().trimmed();
    local.year = page.year->text().trimmed();
    local.imdbId = page.imdbId->text().trimmed();
    local.zemabId = page.zemabId->text().trimmed();
    const qint32 filmNr = w.m_shownId;
    frmZEMASend::Host host;
    host.idStored = [this, filmNr](const QString& id) { onlineIdStored(filmNr, id); };
    host.editThumbnail = [this] { w.m_pane->coverPanel().editThumbnail(); };
    frmZEMASend dlg(local, host, &w);
    dlg.start();
    dlg.exec();
}

void MainCommands::thumbnailGenerator() {
    frmZEMAbThumbGenerator generator(&w);
    generator.exec();
}

} // namespace kestrova
