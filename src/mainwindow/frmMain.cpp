#include "mainwindow/frmMain.h"

#include "store/Felrapport.h"
#include "store/Settings.h"
#include "store/TextTable.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>

frmMain::frmMain(QWidget* parent) : QMainWindow(parent), m_collection(*this) {
    setObjectName(QStringLiteral("frmMain"));
    TextTable::setBase(TextTable::English);
    buildMenus();
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("lblAntal"));
    statusBar()->addPermanentWidget(m_count);
    resize(900, 600);
}

frmMain::~frmMain() = default;

void frmMain::buildMenus() {
    QMenu* file = menuBar()->addMenu(HämtaText(0));
    file->setObjectName(QStringLiteral("mnuArkiv"));
    const auto add = [&](const char* name, int text, QKeySequence key, auto slot) {
        QAction* a = file->addAction(HämtaText(text));
        a->setObjectName(QString::fromUtf8(name));
        a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add("mnuArkiv_Ny", 10, QKeySequence(Qt::Key_F2), [this] { m_collection.New(); showCount(); });
    add("mnuArkiv_Öppna", 11, QKeySequence(Qt::Key_F3), [this] { m_collection.Open(); showCount(); });
    m_save = add("mnuArkiv_SparaProjekt", 12, QKeySequence(Qt::Key_F4), [this] { m_collection.Save(); });
    m_save->setEnabled(false);
    add("mnuArkiv_SparaProjektSom", 13, QKeySequence(Qt::Key_F5), [this] { m_collection.SaveAs(); });
    file->addSeparator();
    for (int i = 0; i < 8; ++i) {
        m_recent[i] = file->addAction(QString());
        m_recent[i]->setObjectName(QStringLiteral("mnuRecent%1").arg(i + 1));
        m_recent[i]->setVisible(false);
        connect(m_recent[i], &QAction::triggered, this, [this, i] {
            m_collection.mnuRecent(i + 1);
            showCount();
        });
    }
    m_recentSeparator = file->addSeparator();
    m_recentSeparator->setObjectName(QStringLiteral("mnuSeparator7"));
    m_recentSeparator->setVisible(false);
    QAction* exit = file->addAction(HämtaText(14));
    exit->setObjectName(QStringLiteral("mnuArkiv_Avsluta"));
    connect(exit, &QAction::triggered, this, &QWidget::close);
}

void frmMain::startUp() {
    if (!m_collection.acquireInstanceLock()) {
        QMetaObject::invokeMethod(qApp, [] { QApplication::exit(1); }, Qt::QueuedConnection);
        return;
    }
    m_collection.UpdateRecentMenu();
    int status = CollectionFile::Refused;
    if (Settings::read(QStringLiteral("Settings"), QStringLiteral("AutoStartProjekt"), QStringLiteral("0")) == u"1")
        status = m_collection.mnuRecent(1);
    if (status != CollectionFile::Opened || m_initNy || !m_collection.isConnected())
        m_collection.New();
    showCount();
}

bool frmMain::saveEnabled() const { return m_save->isEnabled(); }

void frmMain::setSaveEnabled(bool enabled) { m_save->setEnabled(enabled); }

void frmMain::reloadCollection() { showCount(); }

void frmMain::clearForNewCollection() { showCount(); }

void frmMain::showCount() {
    runReported(QStringLiteral("frmMain_VisaAntal"), [&] {
        qint64 n = 0;
        if (m_collection.isConnected())
            n = m_collection.db().scalar(QStringLiteral("SELECT COUNT(*) AS thecount FROM Filmer")).toLongLong();
        m_count->setText(QStringLiteral("%1 / %1").arg(n));
    });
}

void frmMain::showRecentMenu(const QList<RecentEntry>& entries) {
    for (int i = 0; i < 8; ++i) {
        const bool visible = i < entries.size();
        m_recent[i]->setVisible(visible);
        if (visible) {
            m_recent[i]->setText(entries[i].caption);
            m_recent[i]->setData(entries[i].slot);
        }
    }
    m_recentSeparator->setVisible(!entries.isEmpty());
}

void frmMain::setBusy(bool busy) {
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void frmMain::closeEvent(QCloseEvent* event) {
    bool close = true;
    runReported(QStringLiteral("frmMain_Form_QueryUnload"), [&] { close = m_collection.KollaOmSparaProjekt(HämtaText(178)); });
    if (!close) {
        event->ignore();
        return;
    }
    m_collection.closeAtExit();
    event->accept();
}
