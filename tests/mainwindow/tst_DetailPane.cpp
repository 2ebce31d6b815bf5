/*
 * Tests the movie detail pane by driving a real frmMain, fed by a TestEnvironment, with messages
 * caught by a ScriptedPrompter. init builds a fresh prompter and window for each test, and cleanup
 * resets the changed flag and buttons before closing. Tests type into the controls and check three
 * things: the text left behind, which related controls are enabled, and the first message in the
 * prompter's texts. The round-trip test fills a Film, shows it through VisaFilm, reads it back
 * into a blank Film with OverforInfoTillObjektet and compares it field by field.
 */
#include "mainwindow/DetailPane.h"
#include "mainwindow/MovieListModel.h"
#include "mainwindow/frmMain.h"
#include "model/Film.h"
#include "model/Media.h"
#include "store/Settings.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

using namespace kestrova;

namespace {

// A movie with a value in every field the pane shows. The ids are the last entries of the pane's lists,
// so each differs from a fresh movie's 0; the flags alternate, and swap between odd and even.
void fillEveryField(Film& f, DetailPane& pane, Database& db, const QString& media, bool odd) {
    // Reads the data of the last item in pane combo n. For a combo with 5 items this is
    // itemData(4).
    const auto last = [&](int n) {
        QComboBox* c = pane.cbo(n);
        return c->itemData(c->count() - 1).toInt();
    };
    // Takes column 0 of the final row of a query result as a qint32.
    const auto lastRow = [](const QueryResult& rows) { return qint32(rows.number(0, rows.rowCount() - 1)); };
    // The pane's file-type and codec lists are filled only for some media (see mediaEnabling), so
    // these ids come straight from the database lists.
    Medium lists(db);
    // Any medium other than VHS gets file ids here; with VHS both ids stay 0.
    const bool files = media != u"VHS";
    f.setNy(false);
    f.setFilmNr(4711);
    f.setFilmNamn(QStringLiteral("Title"));
    f.setBandNr(QStringLiteral("B-7"));
    f.setUPC(QStringLiteral("123456789012"));
    f.setBetyg(7);
    // odd flips the two "don't know" marks in opposite directions, and picks 1 or 10 for sound
    // quality, so the two VHS rows set different values.
    f.setVetEjBetyg(odd);
    f.setKvalitet(3);
    f.setVetEjKvalitet(!odd);
    f.setLjudKvalitet(odd ? 1 : 10);
    f.setFilmLängd(QStringLiteral("95"));
    f.setBandLängdID(last(1));
    f.setBandTypID(last(2));
    // The media id is found by name in combo 18, so the row's media string must be an item there.
    f.setMediaTypID(pane.cbo(18)->itemData(pane.cbo(18)->findText(media)).toInt());
    f.setMediaFilID(files ? lastRow(lists.HämtaMediaFil()) : 0);
    f.setMediaCodecID(files ? lastRow(lists.HämtaMediaCodec()) : 0);
    f.setPersonID(last(4));
    f.setRegionID(last(9));
    f.setBildformatID(last(10));
    f.setLjudformatID(last(11));
    f.setÅldersgränsID(last(5));
    f.setDubbadID(last(7));
    f.setEditionID(last(0));
    // The edition name is the text of the same last item whose data became EditionID, so name and
    // id agree.
    f.setEditionName(pane.cbo(0)->itemText(pane.cbo(0)->count() - 1));
    f.setDiscs(3);
    f.setOrdning(2);
    f.setProduktionsÅr(QStringLiteral("1987"));
    f.setOriginalTitel(QStringLiteral("Original"));
    f.setTagline(QStringLiteral("Tag"));
    f.setIMDbID(QStringLiteral("0123456"));
    f.setZEMAbID(QStringLiteral("0000042"));
    f.setCustom1(QStringLiteral("c1"));
    f.setCustom2(QStringLiteral("c2"));
    f.setCustom3(QStringLiteral("c3"));
    f.setCustom4(QStringLiteral("c4"));
    f.setCustom5(QStringLiteral("c5"));
    f.setCustom6(QStringLiteral("c6"));
    // Each letter code switches with odd, so the two VHS rows set different choices in these
    // groups.
    f.setInspelning(odd ? QStringLiteral("T") : QStringLiteral("R"));
    f.setFormat(odd ? QStringLiteral("S") : QStringLiteral("N"));
    f.setFärg(odd ? QStringLiteral("S") : QStringLiteral("E"));
    f.setShortPlay(odd);
    f.setUtlåningsDatum(QStringLiteral("2020-01-02"));
    f.setInköpsPris(QStringLiteral("12.50"));
    f.setInförskDatum(QStringLiteral("2019-05-06"));
    f.setRum(QStringLiteral("Attic"));
    f.setPlats(QStringLiteral("Box"));
    f.setHylla(QStringLiteral("3"));
    f.setKommentar(QStringLiteral("Comment\nline two"));
    f.setSpecialFeatures(QStringLiteral("Features"));
    // next flips the flag before returning it. With odd false the flags run true, false, true and
    // so on, and odd shifts every one.
    bool flag = odd;
    const auto next = [&flag] { return flag = !flag; };
    f.setOnline(next());
    f.setNewFlag(next());
    f.setEnhancedForWidescreenTVs(next());
    f.setDigitallyMastered(next());
    f.setUtlånad(next());
    f.setOklippt(next());
    f.setRecommended(next());
    f.setSettFilmen(next());
    f.setPausVidReklam(next());
    f.setGåva(next());
    f.setÖverspKlar(next());
    f.setÖverspEv(next());
    f.setÖverspIgen(next());
    f.setVetEjLjudKvalitet(next());
    f.setOriginal(false); // a recording speed only for a copy
}

// QCOMPARE inside this helper returns only from the helper on a mismatch, so the caller must check
// currentTestFailed itself.
void compareEveryField(const Film& f, const Film& shown, bool withSpeed) {
// Compares one getter of the expected film with the same getter of the film read back.
#define SAME(field) QCOMPARE(f.field(), shown.field())
    SAME(FilmNr);
    SAME(FilmNamn);
    SAME(BandNr);
    SAME(UPC);
    SAME(Betyg);
    SAME(VetEjBetyg);
    SAME(Kvalitet);
    SAME(VetEjKvalitet);
    SAME(LjudKvalitet);
    SAME(VetEjLjudKvalitet);
    SAME(FilmLängd);
    SAME(BandLängdID);
    SAME(BandTypID);
    SAME(MediaTypID);
    SAME(MediaFilID);
    SAME(MediaCodecID);
    SAME(PersonID);
    SAME(RegionID);
    SAME(BildformatID);
    SAME(LjudformatID);
    SAME(ÅldersgränsID);
    SAME(DubbadID);
    SAME(EditionID);
    SAME(EditionName);
    SAME(Discs);
    SAME(Ordning);
    SAME(ProduktionsÅr);
    SAME(OriginalTitel);
    SAME(Tagline);
    SAME(IMDbID);
    SAME(ZEMAbID);
    SAME(Custom1);
    SAME(Custom2);
    SAME(Custom3);
    SAME(Custom4);
    SAME(Custom5);
    SAME(Custom6);
    SAME(Inspelning);
    SAME(Format);
    SAME(Färg);
    SAME(UtlåningsDatum);
    SAME(InköpsPris);
    SAME(InförskDatum);
    SAME(Rum);
    SAME(Plats);
    SAME(Hylla);
    SAME(Kommentar);
    SAME(SpecialFeatures);
    SAME(Online);
    SAME(NewFlag);
    SAME(EnhancedForWidescreenTVs);
    SAME(DigitallyMastered);
    SAME(Utlånad);
    SAME(Oklippt);
    SAME(Original);
    SAME(Recommended);
    SAME(SettFilmen);
    SAME(PausVidReklam);
    SAME(Gåva);
    SAME(ÖverspKlar);
    SAME(ÖverspEv);
    SAME(ÖverspIgen);
    // The caller asks for the speed only with VHS; mediaEnabling shows the speed buttons enabled
    // only there.
    if (withSpeed)
        SAME(ShortPlay);
#undef SAME
}

} // namespace

// The detail pane's field behaviours, driven through the real window.
class tst_DetailPane : public QObject {
    Q_OBJECT

    TestEnvironment* m_env = nullptr;
    // Created in init and deleted in cleanup, so each test starts with an empty message list and a
    // new window.
    ScriptedPrompter* m_prompter = nullptr;
    frmMain* m_w = nullptr;

    DetailPane& pane() { return m_w->pane(); }
    // Clears the box and types into it, then emits editingFinished by hand because the test never
    // moves focus away; the tidy-up checks run on that signal.
    void leave(QLineEdit* e, const QString& typed) {
        e->clear();
        QTest::keyClicks(e, typed);
        emit e->editingFinished();
    }
    // setCurrentIndex alone does not emit activated, which the pane reacts to, so the signal is
    // emitted here. A missing name fails the test and returns only from this helper.
    void chooseMedia(const QString& name) {
        QComboBox* media = pane().cbo(18);
        const int i = media->findText(name);
        QVERIFY(i >= 0);
        media->setCurrentIndex(i);
        emit media->activated(i);
    }

private slots:
    // The prompter is cleared after startUp, so any message raised while starting does not count
    // as texts().value(0).
    void init() {
        m_env = new TestEnvironment;
        m_prompter = new ScriptedPrompter;
        m_w = new frmMain;
        m_w->show();
        m_w->startUp();
        QVERIFY(QTest::qWaitForWindowExposed(m_w));
        m_prompter->clear();
    }
    // The changed flag and buttons are reset before close.
    void cleanup() {
        m_w->collection().gblnDatabaseChanged = false;
        m_w->FixaKnappar(false, false);
        m_w->close();
        delete m_w;
        delete m_prompter;
        delete m_env;
    }

    // Six-digit years: 85 gives 1985, 05 gives 2005 and 45 gives 2045. Eight digits and dashed
    // two-digit years are tidied too. A letter, month 13 or another length leaves the text as
    // typed.
    void dateTidy_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("YYMMDD above 80") << "850312"
                                         << "1985-03-12";
        QTest::newRow("YYMMDD below 10") << "050312"
                                         << "2005-03-12";
        QTest::newRow("YYMMDD 10..80") << "450101"
                                       << "2045-01-01";
        QTest::newRow("YYYYMMDD") << "20050312"
                                  << "2005-03-12";
        QTest::newRow("YY-MM-DD 19xx") << "85-03-12"
                                       << "1985-03-12";
        QTest::newRow("YY-MM-DD 20xx") << "05-03-12"
                                       << "2005-03-12";
        QTest::newRow("a letter") << "12a"
                                  << "12a";
        QTest::newRow("not a date") << "851312"
                                    << "851312";
        QTest::newRow("other length") << "2005312"
                                      << "2005312";
        QTest::newRow("already tidy") << "2005-03-12"
                                      << "2005-03-12";
    }
    void dateTidy() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        pane().chk(3)->click(); // the lending date is open only for a movie lent out
        // Box 6 is the lending date opened above; both boxes must tidy a date the same way.
        for (int box : {6, 7}) {
            leave(pane().txt(box), typed);
            QCOMPARE(pane().txt(box)->text(), shown);
        }
    }

    // Box 31 holds ZEMAb ids, box 2 IMDb ids and box 24 UPC codes. An empty message means no
    // prompt is expected.
    void idBoxes_data() {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");
        // Short ZEMAb ids are padded with zeros to seven digits: "123" becomes "0000123".
        QTest::newRow("ZEMAb padded") << 31 << "123"
                                      << "0000123"
                                      << "";
        QTest::newRow("ZEMAb seven") << 31 << "1234567"
                                     << "1234567"
                                     << "";
        QTest::newRow("ZEMAb empty") << 31 << ""
                                     << ""
                                     << "";
        QTest::newRow("ZEMAb eight") << 31 << "12345678"
                                     << "12345678"
                                     << "ZEMAb ID must not exceed 7 digits";
        QTest::newRow("ZEMAb letters") << 31 << "12a"
                                       << "12a"
                                       << "ZEMAb ID must be either blank or a 7 digit value";
        // A leading "tt" is stripped from an IMDb id.
        QTest::newRow("IMDb tt") << 2 << "tt0123456"
                                 << "0123456"
                                 << "";
        // Spaces and dashes are dropped from a UPC code. With a letter, only the dash goes, and a
        // message follows.
        QTest::newRow("UPC clean-up") << 24 << " 73-912 3456 "
                                      << "739123456"
                                      << "";
        QTest::newRow("UPC letters") << 24 << "73-9x"
                                     << "739x"
                                     << "UPC-code must be a numeric value";
    }
    void idBoxes() {
        QFETCH(int, box);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        leave(pane().txt(box), typed);
        QCOMPARE(pane().txt(box)->text(), shown);
        // value(0) yields a null QString when nothing was recorded, which is what an empty message
        // row compares against.
        QCOMPARE(m_prompter->texts().value(0), message.isEmpty() ? QString() : message);
    }

    // The IMDb picture's "active" property turns on only when the id is complete: off after six
    // digits, on after the seventh.
    void linkPictureFollowsTyping() {
        QLabel* imdb = m_w->findChild<QLabel*>(QStringLiteral("imgIMDb"));
        QTest::keyClicks(pane().txt(2), QStringLiteral("012345"));
        QVERIFY(!imdb->property("active").toBool());
        QTest::keyClicks(pane().txt(2), QStringLiteral("6"));
        QVERIFY(imdb->property("active").toBool());
    }

    // Columns: whether region combo 9 and tape combos 1 and 2 are enabled, whether the file-type
    // (19) and codec (20) lists have items, and whether the first speed button is enabled.
    void mediaEnabling_data() {
        QTest::addColumn<QString>("media");
        QTest::addColumn<bool>("region");
        QTest::addColumn<bool>("tape");
        QTest::addColumn<bool>("fileType");
        QTest::addColumn<bool>("codec");
        QTest::addColumn<bool>("speed");
        QTest::newRow("VHS") << "VHS" << false << true << false << false << true;
        QTest::newRow("DVD") << "DVD" << true << false << false << true << false;
        QTest::newRow("DVD-R/W keeps tape") << "DVD-R/W" << true << true << true << true << false;
        QTest::newRow("Harddisk") << "Harddisk" << false << true << true << true << false;
        QTest::newRow("CD-R") << "CD-R" << false << false << true << true << false;
        QTest::newRow("Blu-ray") << "Blu-ray" << false << false << false << false << false;
    }
    void mediaEnabling() {
        QFETCH(QString, media);
        QFETCH(bool, region);
        QFETCH(bool, tape);
        QFETCH(bool, fileType);
        QFETCH(bool, codec);
        QFETCH(bool, speed);
        pane().chk(0)->click(); // "Original" off, so VHS offers a recording speed
        chooseMedia(media);
        QCOMPARE(pane().cbo(9)->isEnabled(), region);
        QCOMPARE(pane().cbo(1)->isEnabled(), tape);
        QCOMPARE(pane().cbo(2)->isEnabled(), tape);
        // File type and codec are judged by whether their lists are filled, not by whether they
        // are enabled.
        QCOMPARE(pane().cbo(19)->count() > 0, fileType);
        QCOMPARE(pane().cbo(20)->count() > 0, codec);
        QCOMPARE(m_w->findChild<QRadioButton*>(QStringLiteral("opbInspelningsHastighet_0"))->isEnabled(),
                 speed);
    }

    // One new movie is used throughout, so each step starts from the state the previous step left.
    void checkBoxRules() {
        // Replacement marks exclude each other.
        pane().chk(10)->click();
        // Checking box 12 after box 10 clears box 10.
        pane().chk(12)->click();
        QVERIFY(!pane().chk(10)->isChecked() && pane().chk(12)->isChecked());
        // "Don't know" disables the grade; clearing it offers 5 for a new movie.
        auto* five = m_w->findChild<QRadioButton*>(QStringLiteral("opbBetyg_5"));
        // A new movie starts with "don't know" checked and grade 5 disabled; clearing the mark
        // both enables and selects 5.
        QVERIFY(pane().chk(6)->isChecked() && !five->isEnabled());
        pane().chk(6)->click();
        QVERIFY(five->isEnabled() && five->isChecked());
        // Lent out enables the borrower and date; clearing it empties them.
        QVERIFY(!pane().cbo(4)->isEnabled());
        pane().chk(3)->click();
        QVERIFY(pane().cbo(4)->isEnabled() && pane().txt(6)->isEnabled());
        // setText is used rather than leave, so no date tidying is involved before clearing the
        // loan empties the box.
        pane().txt(6)->setText(QStringLiteral("2001-01-01"));
        pane().chk(3)->click();
        QVERIFY(!pane().cbo(4)->isEnabled());
        QCOMPARE(pane().txt(6)->text(), QString());
        // "Commercial stop" only with "Commercial channel".
        QVERIFY(!pane().chk(4)->isEnabled());
        // Choosing the third recording source enables box 4.
        m_w->findChild<QRadioButton*>(QStringLiteral("opbInspelning_2"))->click();
        QVERIFY(pane().chk(4)->isEnabled());
    }

    // Text typed into title box 1 is copied to box 8 and to the status label. The label is plain
    // text, so markup shows literally instead of as bold.
    void titleMirrorsAndSaveFollowsEdits() {
        QVERIFY(!m_w->action(QStringLiteral("mnuFilm_Spara"))->isEnabled());
        pane().txt(1)->setFocus();
        QTest::keyClicks(pane().txt(1), QStringLiteral("<b>Heat</b>"));
        QCOMPARE(pane().txt(8)->text(), QStringLiteral("<b>Heat</b>"));
        auto* status = m_w->findChild<QLabel*>(QStringLiteral("staStd_1"));
        QCOMPARE(status->text(), QStringLiteral("<b>Heat</b>"));
        QCOMPARE(status->textFormat(), Qt::PlainText);
        QVERIFY(m_w->action(QStringLiteral("mnuFilm_Spara"))->isEnabled());
        // The pane's edits never mark the collection itself as changed.
        QVERIFY(!m_w->action(QStringLiteral("mnuArkiv_SparaProjekt"))->isEnabled());
    }

    // requireNr goes into the RequireTapeNr setting. With "1", a missing movie number blocks the
    // save; with "0", a non-numeric index does.
    void savingChecksFields_data() {
        QTest::addColumn<QString>("requireNr");
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("message");
        QTest::newRow("index not numeric") << "0"
                                           << "a"
                                           << "Index must be numeric";
        QTest::newRow("movie # required") << "1"
                                          << "1"
                                          << "Movie # must be entered";
    }
    void savingChecksFields() {
        QFETCH(QString, requireNr);
        QFETCH(QString, index);
        QFETCH(QString, message);
        Settings::save(QStringLiteral("Settings"), QStringLiteral("RequireTapeNr"), requireNr);
        pane().txt(1)->setText(QStringLiteral("X"));
        pane().txt(4)->setText(index);
        // The Loan tab is shown first, so the test can see the failed save switch back to tab 0.
        pane().showTab(DetailPane::TabLoan);
        m_w->action(QStringLiteral("mnuFilm_Spara"))->trigger();
        QCOMPARE(m_prompter->texts().value(0), message);
        // After a rejected save the first tab is shown, no row is added to the list and the typed
        // title stays.
        QCOMPARE(pane().tabs()->currentIndex(), 0);
        QCOMPARE(m_w->listModel().rowCount(), 0);
        QCOMPARE(pane().txt(1)->text(), QStringLiteral("X"));
    }

    // Return moves focus on from a single-line box, but in memo 16 it inserts a newline, giving
    // "a\nb".
    void enterMovesOnExceptInMultiLineBoxes() {
        // Focus is only reported for a widget in the active window, so the test waits for
        // activation first.
        QApplication::setActiveWindow(m_w);
        QVERIFY(QTest::qWaitForWindowActive(m_w));
        pane().txt(1)->setFocus();
        QTest::keyClick(pane().txt(1), Qt::Key_Return);
        QVERIFY(!pane().txt(1)->hasFocus());
        pane().showTab(DetailPane::TabBetyg);
        pane().memo(16)->setFocus();
        QTest::keyClicks(pane().memo(16), QStringLiteral("a"));
        QTest::keyClick(pane().memo(16), Qt::Key_Return);
        QTest::keyClicks(pane().memo(16), QStringLiteral("b"));
        QCOMPARE(pane().memo(16)->toPlainText(), QStringLiteral("a\nb"));
    }

    void clipboardActsOnTextBoxesOnly() {
        QApplication::setActiveWindow(m_w);
        QVERIFY(QTest::qWaitForWindowActive(m_w));
        QApplication::clipboard()->setText(QStringLiteral("before"));
        // With a check box focused, Copy has no text box to act on, so the clipboard keeps
        // "before".
        pane().chk(2)->setFocus();
        m_w->action(QStringLiteral("mnuRedigera_Kopiera"))->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
        pane().txt(1)->setFocus();
        pane().txt(1)->setText(QStringLiteral("Solaris"));
        pane().txt(1)->selectAll();
        // Ctrl+C reaches the menu command although the line edit would take it.
        QTest::keyClick(pane().txt(1), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Solaris"));
        // Paste into the read-only subtitles box does nothing.
        pane().memo(17)->setFocus();
        m_w->action(QStringLiteral("mnuRedigera_KlistraIn"))->trigger();
        QCOMPARE(pane().memo(17)->toPlainText(), QString());
    }

    // Alt+M switches from the Info tab to tab 0. Alt+L switches to the Loan tab, and a second
    // Alt+L on that tab moves focus to box 3.
    void altKeysSwitchTabsThenFocus() {
        QApplication::setActiveWindow(m_w);
        QVERIFY(QTest::qWaitForWindowActive(m_w));
        pane().showTab(DetailPane::TabInfo);
        QTest::keyClick(m_w, Qt::Key_M, Qt::AltModifier);
        QCOMPARE(pane().tabs()->currentIndex(), 0);
        QTest::keyClick(m_w, Qt::Key_L, Qt::AltModifier);
        QCOMPARE(pane().tabs()->currentIndex(), int(DetailPane::TabLoan));
        QTest::keyClick(m_w, Qt::Key_L, Qt::AltModifier);
        QVERIFY(pane().chk(3)->hasFocus());
    }

    // Every field of a movie through the real controls and back: a field the table shows but never
    // reads (or reads from another control) comes back different.
    void everyFieldThroughTheControls_data() {
        // The DVD-R row is the one that carries file-type and codec ids; the VHS rows cover both
        // recording speeds.
        QTest::addColumn<QString>("media");
        QTest::addColumn<bool>("odd");
        QTest::newRow("VHS, long play") << "VHS" << false;
        QTest::newRow("VHS, short play") << "VHS" << true;
        QTest::newRow("DVD-R with file type and codec") << "DVD-R" << false;
    }
    void everyFieldThroughTheControls() {
        QFETCH(QString, media);
        QFETCH(bool, odd);
        Database& db = m_w->collection().db();
        // shown and the pane's film are filled alike, so shown keeps the expected values after the
        // pane's film is replaced.
        Film shown(db);
        fillEveryField(shown, pane(), db, media, odd);
        fillEveryField(pane().film(), pane(), db, media, odd);

        // The film is shown, then replaced by a blank Film, so every value read back must come
        // from the controls.
        pane().VisaFilm();
        pane().film() = Film(db);
        pane().OverforInfoTillObjektet();
        compareEveryField(pane().film(), shown, media == u"VHS");
        // Stops here because a mismatch inside compareEveryField returned only from the helper.
        if (QTest::currentTestFailed())
            return;
        // Shown, not edited: Save stays off.
        QVERIFY(!m_w->action(QStringLiteral("mnuFilm_Spara"))->isEnabled());
    }
};

// QTEST_MAIN provides main with a QApplication. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(tst_DetailPane)
#include "tst_DetailPane.moc"
