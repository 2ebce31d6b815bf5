// The main window's advanced search.
#include "TextIds.h"
#include "mainwindow/DetailPane.h"
#include "mainwindow/frmMain.h"
#include "model/Filmer.h"
#include "model/System.h"
#include "search/ui/frmAdvancedSearch.h"
#include "store/Felrapport.h"
#include "store/TextTable.h"

#include <QLabel>

namespace kestrova {

// The criteria window edits m_criterias in place, so criteria chosen here come back on the next
// call even when no search runs; the six custom-field captions are read fresh from the system
// parameters each time.
void frmMain::AdvancedSearch() {
    runReported(QStringLiteral("frmMain_AdvancedSearch"), [&] {
        System system(m_collection.db());
        system.GetSystemParams();
        const std::array<QString, 6> captions = {system.Custom1Caption(), system.Custom2Caption(),
                                                 system.Custom3Caption(), system.Custom4Caption(),
                                                 system.Custom5Caption(), system.Custom6Caption()};
        frmAdvancedSearch dialog(m_criterias, m_collection.db(), captions, this);
        dialog.exec();
        // Without a search request only the status count is rewritten, and the list keeps what it
        // showed.
        if (!dialog.DoSearch()) {
            showCount();
            return;
        }
        // Cancel at the save prompt leaves both pane and list untouched.
        if (!KollaOmSparaFilm())
            return;
        const ComposedQuery query = kestrova::AdvancedSearch::compose(m_criterias);
        QueryResult result = Filmer(m_collection.db()).HämtaFilmerAvanceradSök(query.sql, query.params);
        // Emptiness is taken before the result is moved into the list.
        const bool none = result.isEmpty();
        m_pane->RensaForm();
        FixaKnappar(false, false);
        showSearchResult(std::move(result));
        m_panels[0]->setText(none ? HämtaText(Txt::SearchComplete) + u' ' + HämtaText(Txt::NoMoviesFound)
                                  : HämtaText(Txt::SearchComplete));
    });
}

} // namespace kestrova
