/*
 * Drives the get-movie dialog the way a user would, against a local PageServer serving canned IMDb
 * pages, with no service configured. Settings saved before the dialog is built point IMDbURL at
 * the server and keep the dialog open after Add. The test clicks Search, selects the IMDb row and
 * clicks Add. It then checks the host callback, the stored movie, the status label and that no
 * unexpected prompt appeared.
 */
#include "IMDbFixture.h"
#include "model/Film.h"
#include "online/Keyring.h"
#include "online/OnlineAccount.h"
#include "online/ui/frmZEMAGetMovie.h"
#include "store/Database.h"
#include "store/Settings.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace kestrova;

// The downloader's IMDb source as the user works it: a title search lists IMDb's rows beside the
// service's, and "Add movie" on one imports it from the pages.
class tst_IMDbDownloader : public QObject {
    Q_OBJECT

private slots:
    void searchAndAddFromIMDb() {
        TestEnvironment env;
        ScriptedPrompter prompter;
        // OnlineAccount gets an in-memory keyring for this test.
        OnlineAccount::setKeyring(std::make_unique<MemoryKeyring>());
        PageServer imdb;
        // The key must match the exact path and query the dialog requests for "Heat". kDirect
        // yields a single hit, as directTitlePage in tst_IMDbImport shows.
        imdb.pages.insert("/find?tt=on;mx=25;q=Heat", kDirect);
        imdb.pages.insert("/title/tt0113277/", kTitle);
        imdb.pages.insert("/title/tt0113277/fullcredits", kCredits);
        Settings::save(QStringLiteral("Settings"), QStringLiteral("IMDbURL"), imdb.address());
        // "0" keeps the dialog open after Add, so lblIMDbStatus can still be read at the end.
        Settings::save(QStringLiteral("Settings"), QStringLiteral("ZEMAbCloseAfterAdd"), QStringLiteral("0"));
        Database db;
        db.open(env.newCollection(QStringLiteral("c.ksv")));
        QList<std::pair<qint32, bool>> stored;
        frmZEMAGetMovie::Host host;
        // Records each (movie number, added flag) pair the dialog reports through its host.
        host.movieStored = [&](qint32 nr, bool added) { stored.append({nr, added}); };
        frmZEMAGetMovie dlg(db, host);
        dlg.show();
        dlg.start(QStringLiteral("Heat"), QString(), QString());

        // No service is set up here: the service's half of the search says so, IMDb's still runs.
        QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("cmdSearch")), Qt::LeftButton);
        // Only IMDb's row is listed. Columns 0, 3 and 7 hold the title, source and IMDb id.
        auto* list = dlg.findChild<QTreeWidget*>(QStringLiteral("lvwMovies"));
        QCOMPARE(list->topLevelItemCount(), 1);
        QTreeWidgetItem* row = list->topLevelItem(0);
        QCOMPARE(row->text(0), QStringLiteral("Heat"));
        QCOMPARE(row->text(3), QStringLiteral("IMDb"));
        QCOMPARE(row->text(7), QStringLiteral("0113277"));
        QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("lblIMDbStatus"))->text(),
                 QStringLiteral("IMDb: 1 movie found"));

        // Add acts on the selected row, so the row is clicked at the centre of its rectangle
        // first.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(row).center());
        prompter.clear();
        QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("cmdAdd")), Qt::LeftButton);
        // Exactly one store report is expected, and its flag must be true.
        QCOMPARE(stored.size(), 1);
        QVERIFY(stored.first().second);
        Film film(db);
        QVERIFY(film.Finns(stored.first().first));
        QCOMPARE(film.FilmNamn(), QStringLiteral("Heat"));
        QCOMPARE(film.IMDbID(), QStringLiteral("0113277"));
        QCOMPARE(film.Regissör(), QStringLiteral("Michael Mann"));
        // After Add, the label switches from the hit count to the attribution text.
        QVERIFY(dlg.findChild<QLabel*>(QStringLiteral("lblIMDbStatus"))
                    ->text()
                    .startsWith(QStringLiteral("Information courtesy of\nThe Internet Movie Database\n(")));
        QVERIFY2(prompter.unexpected.isEmpty(), qPrintable(prompter.unexpected.join(u'|')));
    }
};

QTEST_MAIN(tst_IMDbDownloader)
#include "tst_IMDbDownloader.moc"
