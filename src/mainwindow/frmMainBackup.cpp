// The main window's side of the backups: the hourly automatic backup and the online restore.
#include "mainwindow/DetailPane.h"
#include "mainwindow/frmMain.h"
#include "store/AutoBackup.h"
#include "store/Prompter.h"

#include <QScopedValueRollback>
#include <QTimer>

namespace kestrova {

void frmMain::startAutoBackup() {
    auto* timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("tmrAutoBackup"));
    timer->setInterval(60000);
    connect(timer, &QTimer::timeout, this, &frmMain::tmrAutoBackup_Timer);
    timer->start();
}

void frmMain::tmrAutoBackup_Timer() {
    // The failure message waits for the user; ticks meanwhile would stack further messages.
    if (m_autoBackupShowing)
        return;
    const AutoBackup::Outcome outcome = AutoBackup::tick(m_collection, m_autoBackupClock());
    if (outcome.result != AutoBackup::Result::Failed)
        return;
    const QScopedValueRollback<bool> showing(m_autoBackupShowing, true);
    Prompter::current().message(outcome.message, Prompter::Icon::Warning, AutoBackup::messageTitle());
}

bool frmMain::openRestored(const QString& path) {
    const bool opened = m_collection.OpenRestored(path) == CollectionFile::Opened;
    m_pane->RensaForm();
    FixaKnappar(false, false);
    clearSelection();
    showCount();
    return opened;
}

} // namespace kestrova
