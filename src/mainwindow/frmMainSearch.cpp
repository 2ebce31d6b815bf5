// The main window's quick search and list filters.
#include "mainwindow/DetailPane.h"
#include "mainwindow/MovieListModel.h"
#include "mainwindow/MovieListView.h"
#include "mainwindow/frmMain.h"
#include "model/Filmer.h"
#include "model/Media.h"
#include "store/Felrapport.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTableView>

namespace kestrova {

// Fills the list with a finished query and brings it to a consistent state: the new rows are
// sorted, the old selection is dropped, the count is updated, and the view returns to the first
// row only when there is a row to show.
void frmMain::showSearchResult(QueryResult&& result) {
    m_model->setResult(std::move(result));
    sortList();
    clearSelection();
    showCount();
    if (m_model->rowCount())
        m_list->scrollToTop();
}

void frmMain::Sök() {
    runReported(QStringLiteral("frmMain_Sök"), [&] {
        const SökVärden values = m_pane->searchValues();
        const int lastTextBox = m_pane->lastFocusedTextBox();
        // A shown movie means the search fields hold that movie's data, so Sök lists all movies
        // instead of searching. The values read above are then not used.
        if (m_shownId) {
            // The pane shows a stored movie, not a search form: list every movie instead.
            if (!KollaOmSparaFilm())
                return;
            // This is the same clearing sequence as VisaAllaFilmer and runFilter, reached only
            // after the user has been asked about unsaved edits.
            m_pane->RensaForm();
            FixaKnappar(false, false);
            clearSelection();
            // Empties the list before the query runs, so old rows do not stay on screen beside a
            // form that no longer matches them.
            m_model->setResult(QueryResult());
            // Lets the emptied list and the cleared pane repaint before a possibly long fetch of
            // every movie.
            QApplication::processEvents();
            showSearchResult(Filmer(m_collection.db()).HämtaFilmer());
            return;
        }
        m_model->setResult(QueryResult());
        // The search uses the field values read at the start and the text box that last had focus.
        showSearchResult(Filmer(m_collection.db()).SökFilmer(values, lastTextBox));
        // What the pane holds now is the search just run, not a movie being entered: Show all and the
        // filters must not offer to save it.
        FixaKnappar({}, false);
    });
    // Runs after the reported block however it ended. An empty list still gets its count shown,
    // even when showSearchResult never ran.
    if (m_model->rowCount() == 0)
        showCount();
}

void frmMain::VisaAllaFilmer() {
    if (!KollaOmSparaFilm())
        return;
    m_pane->RensaForm();
    FixaKnappar(false, false);
    clearSelection();
    m_model->setResult(QueryResult());
    runReported(QStringLiteral("frmMain_Sök"),
                [&] { showSearchResult(Filmer(m_collection.db()).HämtaFilmer()); });
    showCount();
}

void frmMain::runFilter(Filter filter, qint32 mediaTypID) {
    if (!KollaOmSparaFilm())
        return;
    m_pane->RensaForm();
    FixaKnappar(false, false);
    clearSelection();
    m_model->setResult(QueryResult());
    // The report names are picked by the Filter value, so their order must follow the enum's
    // order: lent out, replacement, recommended, with media.
    static const char* const names[] = {"frmMain_SökUtlånadeFilmer", "frmMain_SökMarkeradeFörÖverspelning",
                                        "frmMain_GetRecommendedMovies", "frmMain_GetMoviesWithMedia"};
    runReported(QString::fromUtf8(names[int(filter)]), [&] {
        Filmer filmer(m_collection.db());
        switch (filter) {
        case Filter::LentOut:
            showSearchResult(filmer.HämtaUtlånadeFilmer());
            break;
        case Filter::Replacement:
            showSearchResult(filmer.HämtaMarkeradeFörÖverspelning());
            break;
        case Filter::Recommended:
            showSearchResult(filmer.GetRecommendedMovies());
            break;
        case Filter::WithMedia:
            // Only this filter uses mediaTypID. The other filters ignore it.
            showSearchResult(filmer.GetMoviesWithMedia(mediaTypID));
            break;
        }
    });
    showCount();
}

void frmMain::LaddaMedia() {
    runReported(QStringLiteral("frmMain_LaddaMedia"), [&] {
        // The menu is rebuilt from scratch on each call, so loading twice does not duplicate
        // entries. Without a connection it is left empty.
        m_mediaMenu->clear();
        if (!m_collection.isConnected())
            return;
        const QueryResult types = Medium(m_collection.db()).HämtaMediaTyp();
        for (int r = 0; r < types.rowCount(); ++r) {
            // Each row of the media type query has its id in column 0 and its caption in column 1.
            const qint32 id = qint32(types.number(0, r));
            QAction* a = m_mediaMenu->addAction(types.text(1, r));
            a->setObjectName(QStringLiteral("mnuShowMediaItem_%1").arg(r));
            a->setData(id);
            // The id is captured by value, so each menu item keeps its own media type after the
            // loop moves on.
            connectReported(a, &QAction::triggered, this, QStringLiteral("frmMain_mnuShowMediaItem_Click"),
                            [this, id] { runFilter(Filter::WithMedia, id); });
        }
        // With no media types the menu is greyed out instead of showing empty.
        m_mediaMenu->setEnabled(!m_mediaMenu->isEmpty());
    });
}

} // namespace kestrova
