// The main window's editing dialogs: lookup and genre editors, credits.
#include "mainwindow/DetailPane.h"
#include "mainwindow/MovieListModel.h"
#include "mainwindow/frmCredits.h"
#include "mainwindow/frmEditGenres.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmTip.h"
#include "mainwindow/frmUnderhall.h"
#include "mainwindow/frmWorking.h"
#include "store/Settings.h"
#include "upgrade/UpgradeCollection.h"

#include "model/Credit.h"
#include "model/Film.h"
#include <QCoreApplication>
#include <QTimer>

#include "store/Felrapport.h"
#include <QLineEdit>

namespace kestrova {

// Changes made in the editor mark the collection changed through the callback; after it closes,
// the pane reloads that kind's lookups and the list rewrites its names, with failures reported
// under the given name.
void frmMain::openLookupEditor(int kind) {
    frmUnderhall editor(
        m_collection.db(), kind, [this] { m_collection.setChanged(); }, this);
    // Only the credited-people editor is given the pane's credits.
    if (kind == frmUnderhall::CreditedPeopleKind)
        editor.setCredits(&m_pane->credits());
    editor.exec();
    runReported(QStringLiteral("frmEdit_Form_Unload"), [&] {
        m_pane->lookupEdited(kind);
        refreshListNames();
    });
}

void frmMain::openGenreEditor() {
    frmEditGenres editor(
        m_collection.db(), [this] { m_collection.setChanged(); }, this);
    editor.exec();
}

void frmMain::editCredits() {
    Film& film = m_pane->film();
    // A new movie takes its number from the pane, a stored one from the film itself.
    const qint32 movieID = film.Ny() ? m_pane->movieNumber() : film.FilmNr();
    frmCredits dialog(
        m_collection.db(), m_pane->credits(), m_pane->txt(1)->text(), movieID,
        [this] { m_collection.setChanged(); }, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_pane->setCredits(dialog.takeCredits());
    m_pane->OverforInfoTillObjektet_ForUtskrift();
    // Only a stored movie has a row of its own; a new movie gets one when it is saved.
    if (!film.Ny() && m_shownId) {
        const int row = m_model->rowOfMovie(m_shownId);
        if (row >= 0) {
            ListValues v = m_model->values(row);
            v.actors = film.Skådespelare();
            v.director = film.Regissör();
            v.producer = film.Producent();
            v.writer = film.Cret3();
            m_model->updateRow(row, v);
        }
    }
    // Save is turned on only when the dialog reports changes; the delete button keeps its state.
    if (dialog.ChangesMade())
        FixaKnappar({}, true);
}

void frmMain::showTips(bool fromMenu) {
    // From the menu, start-up tips are switched on first; otherwise the tip shows only when the
    // start-up setting allows it.
    if (fromMenu)
        Settings::save(QStringLiteral("Settings"), QStringLiteral("ShowTipsAtStartup"), QStringLiteral("1"));
    else if (!frmTip::shownAtStartup())
        return;
    frmTip tip(this);
    tip.exec();
}

void frmMain::offerTipOfTheDay() {
    if (m_tipsShown)
        return;
    // Set before showing, so a later activation while the tip is open does not offer it again.
    m_tipsShown = true;
    showTips(false);
}

void frmMain::setWorking(bool on, int mode) {
    if (on) {
        // A second call while on reuses the existing window, which keeps its first mode.
        if (!m_working)
            m_working = new frmWorking(mode, this);
        // The working window is a child of the main window, so it is enabled again after the main
        // window is disabled.
        setEnabled(false);
        m_working->setEnabled(true);
        m_working->start();
    } else if (m_working) {
        m_working->finish();
        m_working->deleteLater();
        m_working = nullptr;
        setEnabled(true);
    }
}

void frmMain::showWorking(const UpgradeProgress& progress) {
    if (!m_working)
        return;
    m_working->setPhase(progress.phase);
    if (!progress.counter.isEmpty())
        m_working->setCounter(progress.counter);
    m_working->setProgress(progress.minimum, progress.maximum, progress.value);
    // Events are processed so the new progress is painted while the long operation keeps the event
    // loop busy.
    QCoreApplication::processEvents();
}

} // namespace kestrova
