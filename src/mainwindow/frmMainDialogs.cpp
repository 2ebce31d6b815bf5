// The main window's editing dialogs: the lookup-table editors of the Edit menu.
#include "mainwindow/DetailPane.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmUnderhall.h"
#include "store/Felrapport.h"

void frmMain::openLookupEditor(int kind) {
    frmUnderhall editor(m_collection.db(), kind, [this] { m_collection.setChanged(); }, this);
    if (kind == frmUnderhall::CreditedPeopleKind)
        editor.setCredits(&m_pane->credits());
    editor.exec();
    runReported(QStringLiteral("frmEdit_Form_Unload"), [&] {
        m_pane->lookupEdited(kind);
        refreshListNames();
    });
}
