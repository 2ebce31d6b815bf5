// The downloader's IMDb source: a title search on IMDb's pages and the import of a movie found there.
#include "online/IMDbImport.h"
#include "online/ui/frmZEMAGetMovie.h"
#include "store/Prompter.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

namespace kestrova {

// Appends IMDb title hits after any service hits already listed. Each row carries the source
// "IMDb" and keeps the IMDb ID both in the Imdb column and as the Title's user data. A failed
// search only writes to the IMDb status label.
void frmZEMAGetMovie::FindMovieInIMDb() {
    m_imdbStatus->setText(QStringLiteral("Searching IMDb..."));
    QString error;
    const auto hits = IMDb::search(m_title->text().trimmed(), &error);
    if (!hits) {
        m_imdbStatus->setText(QStringLiteral("IMDb: ") + error);
        return;
    }
    for (const IMDb::Hit& hit : *hits) {
        auto* row = new QTreeWidgetItem;
        row->setText(Title, hit.title);
        row->setText(Year, hit.year);
        row->setText(Source, QStringLiteral("IMDb"));
        row->setText(Imdb, hit.id);
        row->setData(Title, Qt::UserRole, hit.id);
        m_hits->addTopLevelItem(row);
    }
    m_hits->sortItems(m_sortColumn, m_sortOrder);
    m_imdbStatus->setText(hits->size() == 1 ? QStringLiteral("IMDb: 1 movie found")
                                            : QStringLiteral("IMDb: %1 movies found").arg(hits->size()));
}

// Downloads the current row's IMDb record and stores it under the dialog's title boxes and the
// row's year. A film number of 0 is passed when this is not an update.
bool frmZEMAGetMovie::AddMovieFromIMDb(bool update, qint32 filmNr) {
    QTreeWidgetItem* row = m_hits->currentItem();
    m_imdbStatus->setText(QStringLiteral("Downloading from IMDb..."));
    QString error;
    const auto movie = IMDb::download(row->text(Imdb), &error);
    if (!movie) {
        m_imdbStatus->clear();
        QApplication::restoreOverrideCursor();
        Prompter::current().message(error, Prompter::Icon::Warning);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return false;
    }
    const IMDb::Hit hit{m_movieTitle->text().trimmed(), row->text(Year), row->text(Imdb),
                        m_originalTitle->text().trimmed()};
    // The host learns the stored number and whether it was a new movie, just like on the service
    // path.
    const qint32 nr = IMDb::write(m_db, hit, *movie, update ? filmNr : 0);
    if (m_host.movieStored)
        m_host.movieStored(nr, !update);
    const auto site = IMDb::site(&error);
    // The credit line shows the site address, or leaves it empty when IMDb::site fails.
    m_imdbStatus->setText(QStringLiteral("Information courtesy of\nThe Internet Movie Database\n(%1)")
                              .arg(site ? site->toString() : QString()));
    return true;
}

} // namespace kestrova
