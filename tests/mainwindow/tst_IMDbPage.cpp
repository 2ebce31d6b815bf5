/*
 * Works the IMDb tab of the detail pane as a user would: a kind is chosen in the list, which shows
 * only that kind's frame, its fields are filled, and Search is clicked. The address opened is read
 * back from the latest openUrl call the scripted prompter recorded. Plain kinds open a web address
 * with every value percent-encoded; the name, character and word kinds write a local HTML page
 * with values escaped and open that file. Further checks cover clearing the fields, removing the
 * page's folder when the window goes, and the picture link that opens the movie's title page.
 */
#include "mainwindow/DetailPane.h"
#include "mainwindow/detail/IMDbPage.h"
#include "mainwindow/frmMain.h"
#include "support/ListClick.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QTreeWidget>
#include <QUrl>

using namespace kestrova;

namespace {

// Holds a quote, angle brackets, a script tag and an ampersand, so both URL encoding and HTML
// escaping are tested.
const QString kNasty = QStringLiteral("a\"><script>x</script>&");

// Parses the text as HTML and returns the plain text, which turns entities back into characters so
// a captured attribute can be compared with kNasty.
QString unescapeHtml(const QString& html) {
    QTextDocument d;
    d.setHtml(html);
    return d.toPlainText();
}

} // namespace

// Tab 7 as the user works it: a kind chosen in the list, its fields filled, "Search IMDb".
class tst_IMDbPage : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<frmMain> m_w;

    // The first IMDbPage found under the pane.
    IMDbPage& page() { return *m_w->pane().findChild<IMDbPage*>(); }
    template <typename T> T* child(const QString& name) { return page().findChild<T*>(name); }

    void openTab() {
        QTabBar* bar = m_w->pane().tabs()->tabBar();
        // Clicks the centre of the tab's rectangle, switching tabs as a user would.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(DetailPane::TabIMDb).center());
        QCOMPARE(m_w->pane().tabs()->currentIndex(), int(DetailPane::TabIMDb));
    }

    // Kinds run from 1 to 6 and sit in list row kind - 1; afterwards only frame fraIMDB_<kind> may
    // be visible.
    void chooseKind(int kind) {
        auto* list = child<QTreeWidget>(QStringLiteral("lvwIMDb"));
        QVERIFY(clickListRow(list, kind - 1));
        for (int k = 1; k <= 6; ++k)
            QCOMPARE(child<QWidget>(QStringLiteral("fraIMDB_%1").arg(k))->isVisible(), k == kind);
    }

    void search() {
        // Earlier calls are cleared so that opened() sees only what this search did.
        m_prompter->clear();
        QTest::mouseClick(child<QPushButton>(QStringLiteral("cmdIMDB_0")), Qt::LeftButton);
    }

    QString opened() const {
        // Walks back from the newest call to the latest openUrl; an empty string means nothing was
        // opened, which movieLink expects for bad ids.
        for (qsizetype i = m_prompter->calls.size() - 1; i >= 0; --i) {
            if (m_prompter->calls[i].kind == u"openUrl")
                return m_prompter->calls[i].text;
        }
        return {};
    }

private slots:
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        m_w = std::make_unique<frmMain>();
        m_w->show();
        m_w->startUp();
        // Leaving a box (its focus going elsewhere) is part of what is tested.
        m_w->activateWindow();
        // An active window is needed for the focus changes the tests rely on.
        QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
        openTab();
    }
    void cleanup() {
        m_w->close();
        m_w.reset();
        m_prompter.reset();
        m_env.reset();
    }

    // Searches IMDb answers to a plain address open that address, every value encoded.
    void plainSearchesOpenTheirAddress() {
        // Nothing typed: the title search still opens.
        search();
        // The space in the default "Movies only" is encoded as %20.
        QCOMPARE(opened(), QStringLiteral("https://www.imdb.com/Tsearch?title=&restrict=Movies%20only"));

        // The title box follows the movie's title.
        m_w->pane().showTab(DetailPane::TabFilm);
        QTest::keyClicks(m_w->pane().txt(1), kNasty);
        openTab();
        QCOMPARE(child<QLineEdit>(QStringLiteral("txtIMDbTitle"))->text(), kNasty);
        // End moves to the last entry, "TV only", as the query below shows.
        QTest::keyClick(child<QComboBox>(QStringLiteral("cboIMDb_1")), Qt::Key_End);
        search();
        // Strict mode rejects a malformed address; in the fully encoded query the characters come
        // out as %22, %3E, %3C, %2F and %26.
        const QUrl url(opened(), QUrl::StrictMode);
        QCOMPARE(url.path(), QStringLiteral("/Tsearch"));
        QCOMPARE(url.query(QUrl::FullyEncoded),
                 QStringLiteral("title=a%22%3E%3Cscript%3Ex%3C%2Fscript%3E%26&restrict=TV%20only"));

        chooseKind(5);
        // Down moves from day 1 to 2, and typing "Mar" picks March by the combo's keyboard search.
        QTest::keyClick(child<QComboBox>(QStringLiteral("cboIMDbDay")), Qt::Key_Down);
        QTest::keyClicks(child<QComboBox>(QStringLiteral("cboIMDbMonth")), QStringLiteral("Mar"));
        search();
        QCOMPARE(opened(), QStringLiteral("https://www.imdb.com/OnThisDay?day=2&month=March"));

        chooseKind(6);
        auto* countries = child<QComboBox>(QStringLiteral("cboIMDb_6"));
        QCOMPARE(countries->count(), 79);
        QTest::keyClicks(countries, QStringLiteral("Swe"));
        QCOMPARE(countries->currentText(), QStringLiteral("Sweden"));
        search();
        // The inner path /Recent/Sweden is encoded as one parameter value; plain searches write no
        // page, so pagePath stays empty.
        QCOMPARE(opened(), QStringLiteral("https://www.imdb.com/redirect?URL=%2FRecent%2FSweden"));
        QVERIFY(page().pagePath().isEmpty());
    }

    // Form searches write a private page, values escaped, whose only script submits the form.
    void formSearchesWriteAnEscapedPage_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("choiceField");
        QTest::addColumn<QString>("choice");
        // Each row: kind, form action path, text field name, select name, chosen option.
        QTest::newRow("name") << 2 << "/Nsearch"
                              << "name"
                              << "occupation"
                              << "Actresses only";
        QTest::newRow("character") << 3 << "/Character"
                                   << "char"
                                   << "gender"
                                   << "Female";
        QTest::newRow("word") << 4 << "/Lookup"
                              << "for"
                              << "word"
                              << "Goofs";
    }
    void formSearchesWriteAnEscapedPage() {
        QFETCH(int, kind);
        QFETCH(QString, action);
        QFETCH(QString, field);
        QFETCH(QString, choiceField);
        QFETCH(QString, choice);
        chooseKind(kind);
        QTest::keyClicks(child<QLineEdit>(QStringLiteral("txtIMDb_%1").arg(kind)), kNasty);
        auto* combo = child<QComboBox>(QStringLiteral("cboIMDb_%1").arg(kind));
        combo->setCurrentIndex(combo->findText(choice));
        search();
        const QString path = page().pagePath();
        // The address opened is the file URL of the page that was written.
        QCOMPARE(opened(), QUrl::fromLocalFile(path).toString());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The page must be closed to group and others for reading and writing, and its folder to
        // others for reading and entering.
        QCOMPARE(f.permissions() &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
        QCOMPARE(QFileInfo(QFileInfo(path).path()).permissions() & (QFile::ReadOther | QFile::ExeOther),
                 QFile::Permissions());
        const QString html = QString::fromUtf8(f.readAll());
        QVERIFY(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
        QCOMPARE(html.count(QStringLiteral("<script")), 1);
        QVERIFY(html.contains(QStringLiteral("<body onload=\"formSubmit()\">")));
        QVERIFY(html.contains(
            QStringLiteral("<form action=\"https://www.imdb.com%1\" method=\"post\" name=\"frmMain\">")
                .arg(action)));
        // The value cannot hold a quote, so an unescaped quote in kNasty would end the match early
        // and the comparison would fail.
        const QRegularExpression input(
            QStringLiteral("<input name=\"%1\" size=\"25\" value=\"([^\"]*)\">").arg(field));
        const auto m = input.match(html);
        QVERIFY2(m.hasMatch(), qPrintable(html));
        QCOMPARE(unescapeHtml(m.captured(1)), kNasty);
        QVERIFY(html.contains(QStringLiteral("<select name=\"%1\"><option selected>%2</option></select>")
                                  .arg(choiceField, choice)));
        // The hidden search=word field appears only for kind 4.
        QCOMPARE(html.contains(QStringLiteral("<input type=\"hidden\" name=\"search\" value=\"word\">")),
                 kind == 4);

        // Cleared for a new movie: boxes empty, combos at their first entry.
        m_w->action(QStringLiteral("mnuFilm_Rensa"))->trigger();
        QCOMPARE(child<QLineEdit>(QStringLiteral("txtIMDb_%1").arg(kind))->text(), QString());
        QCOMPARE(combo->currentIndex(), 0);

        // The private folder goes with the program.
        const QString folder = QFileInfo(path).path();
        // Destroying the window must delete the folder; a new window is made so that cleanup has
        // one to close.
        m_w->close();
        m_w.reset();
        QVERIFY(!QDir(folder).exists());
        m_w = std::make_unique<frmMain>();
        m_w->startUp();
    }

    // The movie's IMDb picture opens its title page only for an id of digits.
    void movieLink_data() {
        // An id of seven digits after "tt", or of eight digits, opens a title page; six digits or
        // an id with letters opens nothing.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("page");
        QTest::newRow("seven with tt") << "tt0123456"
                                       << "https://www.imdb.com/title/tt0123456/";
        QTest::newRow("eight digits") << "12345678"
                                      << "https://www.imdb.com/title/tt12345678/";
        QTest::newRow("too short") << "123456"
                                   << "";
        QTest::newRow("letters") << "12a4567"
                                 << "";
    }
    void movieLink() {
        QFETCH(QString, typed);
        QFETCH(QString, page);
        m_w->pane().showTab(DetailPane::TabFilm);
        QLineEdit* box = m_w->pane().txt(2);
        box->setFocus();
        QTest::keyClicks(box, typed);
        // Moving focus away makes the box register that it was left before the picture is clicked.
        m_w->pane().txt(1)->setFocus();
        m_prompter->clear();
        QTest::mouseClick(m_w->findChild<QLabel*>(QStringLiteral("imgIMDb")), Qt::LeftButton);
        QCOMPARE(opened(), page);
    }
};

QTEST_MAIN(tst_IMDbPage)
#include "tst_IMDbPage.moc"
