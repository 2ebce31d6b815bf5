// The detail pane's lists: the movie's cast, credits, subtitles, spoken languages and genres, their
// dialogs, and the lookup combos refreshed after a lookup editor.
#include "mainwindow/DetailPane.h"

#include "mainwindow/WindowFit.h"
#include "mainwindow/detail/FilmPage.h"
#include "mainwindow/detail/GradesPage.h"
#include "mainwindow/detail/InfoPage.h"
#include "mainwindow/detail/LoanPage.h"
#include "mainwindow/detail/PaneControls.h"
#include "mainwindow/frmEditRole.h"
#include "mainwindow/frmGenre.h"
#include "mainwindow/frmSelect.h"
#include "model/Actor.h"
#include "model/Credit.h"
#include "model/Dubbning.h"
#include "model/Film.h"
#include "model/Filmer.h"
#include "model/Genre.h"
#include "model/LookupRecord.h"
#include "model/SpokenLanguage.h"
#include "model/Undertext.h"
#include "store/Prompter.h"
#include "store/TextTable.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace kestrova {

namespace {

// A stored list may name one entry twice; the keyed lists hold it once.
bool holds(const Actors& list, qint32 id) {
    // A linear scan on ActID. For Actors this non-template overload wins over the template below,
    // because an exact non-template match is preferred.
    for (const Actor& a : list)
        if (a.ActID == id)
            return true;
    return false;
}
// Used for the subtitle and spoken-language lists, whose records carry ID rather than ActID.
template <class List> bool holds(const List& list, qint32 id) {
    for (const auto& r : list)
        if (r.ID == id)
            return true;
    return false;
}

// The subtitles or spoken languages of a movie from rows of id and name.
template <class List> void fillNamed(List& list, const QueryResult& rows) {
    // A row with an empty name in column 1 is skipped, and an id already in the list is added only
    // once. The key is the id as text, the same key applySelection removes by.
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (rows.text(1, r).isEmpty())
            continue;
        // Column 0 holds the id as a number, narrowed to qint32.
        const qint32 id = qint32(rows.number(0, r));
        if (!holds(list, id))
            list.Add(id, rows.text(1, r), false, QString::number(id));
    }
}

// After a lookup editor: names renamed in the editor follow, rows deleted there leave the list.
template <class List, class Stored> void refreshNamed(List& list, Stored stored) {
    // Walks backwards so that Remove(i) only shifts entries already visited; a forward walk would
    // skip the entry that follows each removal.
    for (int i = list.Count() - 1; i >= 0; --i) {
        auto& r = list.Item(i);
        // When the id is still stored, both Namn and NyttNamn take the Namn that the stored record
        // holds after FinnsID.
        if (stored.FinnsID(r.ID))
            r.Namn = r.NyttNamn = stored.Namn;
        else
            list.Remove(i);
    }
}

} // namespace

// Replaces the four child lists of the current movie with fresh ones read from m_db, then redraws
// them together with the genres, which live on m_film. m_film must therefore be set before this is
// called.
void DetailPane::loadChildLists() {
    Filmer lists(m_db);
    const qint32 nr = m_film->FilmNr();

    m_actors = std::make_unique<Actors>(m_db);
    // Cast rows follow the fillNamed rules: nameless rows and repeated actor ids are dropped, and
    // the id as text is the key.
    const QueryResult cast = lists.HämtaSkådespelare(nr);
    for (int r = 0; r < cast.rowCount(); ++r) {
        const qint32 id = qint32(cast.number(0, r));
        if (!cast.text(1, r).isEmpty() && !holds(*m_actors, id))
            m_actors->Add(id, cast.text(1, r), cast.text(2, r), QString::number(id));
    }

    m_credits = std::make_unique<Credits>(m_db);
    // Every credit row is added, with no name or duplicate check; columns 0 to 8 go in order into
    // Add's arguments.
    const QueryResult credits = lists.GetCredits(nr);
    for (int r = 0; r < credits.rowCount(); ++r)
        m_credits->Add(qint32(credits.number(0, r)), qint32(credits.number(1, r)),
                       qint32(credits.number(2, r)), qint32(credits.number(3, r)), credits.text(4, r),
                       credits.text(5, r), credits.text(6, r), credits.text(7, r), credits.text(8, r));

    m_subtitles = std::make_unique<Undertexter>(m_db);
    fillNamed(*m_subtitles, lists.HämtaUndertexterna(nr));
    m_spoken = std::make_unique<SpokenLanguages>(m_db);
    fillNamed(*m_spoken, lists.HämtaSpokenLanguages(nr));
    // Each show method clears its widget and refills it from the in-memory list, so all the lists
    // must exist before these calls.
    showCast();
    showCredits();
    showSubtitles();
    showSpokenLanguages();
    showGenres();
}

// Column 0 of each row keeps the actor id in UserRole, which editRole reads back to find the Actor
// to update.
void DetailPane::showCast() {
    QTreeWidget* list = m_filmPage->cast;
    list->clear();
    for (const Actor& a : *m_actors) {
        auto* item = new QTreeWidgetItem(list, {a.ActNamn, a.RoleText});
        item->setData(0, Qt::UserRole, a.ActID);
    }
}

// The first column is the type name and the person's name joined by a space, the second is the
// comment, and the credit's ID is kept in UserRole.
void DetailPane::showCredits() {
    QTreeWidget* list = m_filmPage->credits;
    list->clear();
    for (const Credit& c : *m_credits) {
        auto* item = new QTreeWidgetItem(
            list, {c.CreditTypeName + QStringLiteral(" ") + c.CreditedPeopleName, c.Comment});
        item->setData(0, Qt::UserRole, c.ID);
    }
}

// Shown as plain text with one name per line; an empty list leaves the box empty.
void DetailPane::showSubtitles() {
    QStringList names;
    for (const Undertext& u : *m_subtitles)
        names << u.Namn;
    m_infoPage->subtitles->setPlainText(names.join(u'\n'));
}

void DetailPane::showSpokenLanguages() {
    QStringList names;
    for (const SpokenLanguage& l : *m_spoken)
        names << l.Namn;
    m_infoPage->spoken->setPlainText(names.join(u'\n'));
}

// Besides refilling the tree, writes the names joined by ", " back to m_film, so after each call
// the movie's genre text matches the tree. For example, Drama and Comedy give "Drama, Comedy".
void DetailPane::showGenres() {
    QTreeWidget* list = m_filmPage->genres;
    list->clear();
    QStringList genres;
    for (const Genre& g : m_film->GenreCollection()) {
        auto* item = new QTreeWidgetItem(list, {g.Name});
        item->setData(0, Qt::UserRole, g.ID);
        genres << g.Name;
    }
    m_film->setGenreText(genres.join(QStringLiteral(", ")));
}

// Takes ownership of the new list; the move assignment destroys the list held before it.
void DetailPane::setCredits(std::unique_ptr<Credits> credits) {
    m_credits = std::move(credits);
    showCredits();
}

// The editor's kind number picks both the combo and the child list to refresh, and a number with
// no match in either does nothing.
void DetailPane::lookupEdited(int kind) {
    // The object returned by quiet() lives until the method returns, so it spans both refreshes.
    const auto quiet = m_controls->quiet();
    refreshLookupCombo(kind);
    refreshChildLists(kind);
}

// The table maps an editor kind to the combo that lookup feeds and the table it is filled from.
// Kind 7 is also handled by refreshChildLists, so one edit of that lookup refreshes both the
// dubbed combo and the spoken languages.
void DetailPane::refreshLookupCombo(int kind) {
    const struct {
        int kind;
        QComboBox* combo;
        const LookupTable* table;
    } combos[] = {{1, m_loanPage->borrower, &LookupTables::Personer},
                  {3, m_infoPage->tapeType, &LookupTables::Bandtyper},
                  {4, m_infoPage->tapeLength, &LookupTables::Bandlangder},
                  {6, m_filmPage->ageLimit, &LookupTables::Aldersgranser},
                  {7, m_infoPage->dubbed, &LookupTables::Dubbningar},
                  {10, m_filmPage->region, &LookupTables::Regioner},
                  {11, m_infoPage->pictureFormat, &LookupTables::Bildformat},
                  {12, m_infoPage->soundFormat, &LookupTables::Ljudformat}};
    for (const auto& c : combos) {
        if (c.kind != kind)
            continue;
        QComboBox* combo = c.combo;
        // The region list has no blank entry.
        const bool region = combo == m_filmPage->region;
        // The text shown before the refill is kept so that the same entry can be selected again by
        // its text, since the refill may change the indexes.
        const QString shown = combo->currentText();
        // Records whether the combo sits at the index kept in its shownIndex property; only in
        // that case is the property moved to the newly selected index below.
        const bool atShown = combo->currentIndex() == combo->property("shownIndex").toInt();
        // Refills the combo from its table; the last argument is false only for the region combo.
        PaneWidgets::fillLookup(m_db, combo, *c.table, !region);
        if (!shown.trimmed().isEmpty()) {
            const int i = combo->findText(shown, Qt::MatchExactly);
            // For example, if the shown text "VHS" is now at index 3, index 3 is selected. If that
            // entry was deleted in the editor, index 0 is selected instead, or -1 when the combo
            // is now empty.
            combo->setCurrentIndex(i >= 0 ? i : (combo->count() ? 0 : -1));
        } else if (region) {
            combo->setCurrentIndex(-1);
        }
        if (atShown)
            combo->setProperty("shownIndex", combo->currentIndex());
    }
}

// Kind 8 re-checks the cast, 2 the subtitles, 7 the spoken languages (checked against Dubbning
// records) and 13 reloads the credits; other kinds leave the lists alone.
void DetailPane::refreshChildLists(int kind) {
    if (kind == 8) {
        // The same backward walk as refreshNamed, written out here because Actor uses ActID and
        // ActNamn instead of ID and Namn.
        for (int i = m_actors->Count() - 1; i >= 0; --i) {
            Actor& a = m_actors->Item(i);
            Actor stored(m_db);
            if (stored.FinnsID(a.ActID))
                a.ActNamn = a.ActNyttNamn = stored.ActNamn;
            else
                m_actors->Remove(i);
        }
        showCast();
    } else if (kind == 2) {
        refreshNamed(*m_subtitles, Undertext(m_db));
        showSubtitles();
    } else if (kind == 7) {
        refreshNamed(*m_spoken, Dubbning(m_db));
        showSpokenLanguages();
    } else if (kind == 13) {
        m_credits->RefreshCollection();
        showCredits();
    }
}

// The dialogs

void DetailPane::selectDialog(int variant, int typ) {
    // variant is cast to the enum and is also used directly as an index into emptyTexts, so it
    // must be 0, 1 or 2.
    const auto v = frmSelect::Variant(variant);
    // Holds the entries the movie has now. It goes to the dialog, and afterwards to
    // applySelection, to tell new entries from ones already present.
    QList<frmSelect::Entry> current;
    if (v == frmSelect::Variant::Cast) {
        for (const Actor& a : *m_actors)
            current.append({a.ActID, a.ActNamn});
    } else {
        const auto collect = [&](const auto& list) {
            for (const auto& r : list)
                current.append({r.ID, r.Namn});
        };
        if (v == frmSelect::Variant::Subtitles)
            collect(*m_subtitles);
        else
            collect(*m_spoken);
    }
    // The text numbers, one per variant in the order of the variant values, of the message shown
    // when there is nothing to remove.
    static const int emptyTexts[] = {220, 222, 221};
    // Removing from an empty list shows that message and opens no dialog.
    if (typ == frmSelect::Remove && current.isEmpty()) {
        Prompter::current().message(HämtaText(emptyTexts[variant]));
        return;
    }
    frmSelect dialog(m_db, v, typ, current, m_changed, this);
    if (v == frmSelect::Variant::Cast) {
        QWidget* button = m_filmPage->addActor;
        // The dialog is placed 12 pixels right of the add-actor button's right edge and 9 pixels
        // above the top of the cast list.
        const QPoint at = button->mapToGlobal(QPoint(button->width() + 12, 0));
        // Beside the cast list, but whole on the screen.
        WindowFit::placeOnScreen(dialog, QPoint(at.x(), m_filmPage->cast->mapToGlobal(QPoint(0, 0)).y() - 9));
    }
    // Lookup edits made from inside the dialog are refreshed whether or not the dialog is
    // accepted.
    const int result = dialog.exec();
    if (dialog.lookupsEdited())
        lookupEdited(dialog.editorKind());
    if (result == QDialog::Accepted)
        applySelection(variant, typ, current, dialog.chosen());
}

// Applies the dialog's choice to the variant's list, then redraws that list.
void DetailPane::applySelection(int variant, int typ, const QList<frmSelect::Entry>& current,
                                const QList<frmSelect::Entry>& chosen) {
    const auto v = frmSelect::Variant(variant);
    // Tests ids against the entries the list held before the dialog opened.
    const auto has = [&](qint32 id) {
        return std::any_of(current.begin(), current.end(),
                           [id](const frmSelect::Entry& e) { return e.id == id; });
    };
    bool changed = false;
    // Walks the chosen entries from last to first, so added entries enter the list in that reverse
    // order.
    for (qsizetype i = chosen.size() - 1; i >= 0; --i) {
        const frmSelect::Entry& e = chosen[i];
        // The key is the id as text, the same key used when the lists were loaded, so Remove(key)
        // finds an entry however it was added.
        const QString key = QString::number(e.id);
        // Adding an id that is already present is skipped and does not count as a change.
        if (typ == frmSelect::Add && !has(e.id)) {
            if (v == frmSelect::Variant::Cast)
                m_actors->Add(e.id, e.name, QString(), key);
            else if (v == frmSelect::Variant::Subtitles)
                m_subtitles->Add(e.id, e.name, false, key);
            else
                m_spoken->Add(e.id, e.name, false, key);
            changed = true;
        } else if (typ == frmSelect::Remove) {
            if (v == frmSelect::Variant::Cast)
                m_actors->Remove(key);
            else if (v == frmSelect::Variant::Subtitles)
                m_subtitles->Remove(key);
            else
                m_spoken->Remove(key);
            // Each Remove counts as a change, whether or not the key was in the list.
            changed = true;
        }
    }
    if (v == frmSelect::Variant::Cast)
        showCast();
    else if (v == frmSelect::Variant::Subtitles)
        showSubtitles();
    else
        showSpokenLanguages();
    // Every list change is an edit of the movie, so Save follows it.
    if (changed)
        emit edited();
}

// Edits the role of the selected cast row; with no current row, nothing opens.
void DetailPane::editRole() {
    QTreeWidgetItem* row = m_filmPage->cast->currentItem();
    if (!row)
        return;
    // The actor id that showCast stored in UserRole.
    const qint32 id = row->data(0, Qt::UserRole).toInt();
    frmEditRole dialog(m_filmPage->title->text(), row->text(0), row->text(1), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Every Actor with this id gets the new role, and the tree row is updated in place instead of
    // redrawing the list.
    for (Actor& a : *m_actors) {
        if (a.ActID == id)
            a.RoleText = dialog.Role();
    }
    row->setText(1, dialog.Role());
    emit edited();
}

// The dialog starts from the movie's genres. On accept, the collection is cleared and refilled
// with the checked entries, each keyed by its id as text.
void DetailPane::editGenres() {
    frmGenre dialog(m_db, m_filmPage->title->text(), m_film->GenreCollection(), this);
    // Placed 130 pixels right of and 260 pixels below the main window's position.
    dialog.move(window()->pos() + QPoint(130, 260));
    if (dialog.exec() != QDialog::Accepted)
        return;
    Genres& genres = m_film->GenreCollection();
    genres.ClearCollection();
    for (const frmGenre::Entry& e : dialog.checked())
        genres.Add(e.id, e.name, QString::number(e.id));
    showGenres();
    // The collection is changed either way, but edited is emitted only when the title is not
    // blank.
    if (!m_filmPage->title->text().trimmed().isEmpty())
        emit edited();
}

} // namespace kestrova
