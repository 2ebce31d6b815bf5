#include "mainwindow/DetailPane.h"
#include "mainwindow/Icons.h"
#include "mainwindow/MovieListModel.h"
#include "mainwindow/frmGenre.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmSelect.h"
#include "model/Film.h"
#include "store/Database.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>

using namespace kestrova;

namespace {

// A desktop where nothing opens web pages or files.
class NoBrowserPrompter : public ScriptedPrompter {
public:
    bool openUrl(const QString& url) override {
        ScriptedPrompter::openUrl(url);
        return false;
    }
};

QImage picture(const QIcon& icon) {
    return icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// What the user sees: the pictures, the panels, the columns, and windows that fit.
class tst_Looks : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // No desktop theme: every picture must come from our own set.
        QIcon::setThemeSearchPaths({});
        QIcon::setThemeName(QString());
    }

    // Every toolbar and menu picture is there, drawn (not empty) and different from every other one.
    void everyCommandHasItsOwnPicture() {
        TestEnvironment env;
        ScriptedPrompter prompter;
        frmMain w;
        w.startUp();
        QList<QAction*> commands = w.findChild<QToolBar*>(QStringLiteral("tlbStd"))->actions();
        commands.removeIf([](QAction* a) { return a->isSeparator(); });
        QCOMPARE(commands.size(), 17);
        for (const char* name : {"mnuPrintDVDCover", "mnuVisa_Sökalternativ_VisaAllaFilmer", "mnuRandomMovie",
                                 "mnuKopieraFilm", "mnuHjälp_DagensTips", "mnuHjälp_Om"})
            commands << w.action(QString::fromUtf8(name));
        QHash<QByteArray, QString> seen;
        for (QAction* a : std::as_const(commands)) {
            const QImage image = picture(a->icon());
            QVERIFY2(!image.isNull(), qPrintable(a->objectName()));
            int drawn = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    drawn += qAlpha(image.pixel(x, y)) > 0;
            QVERIFY2(drawn > 30, qPrintable(a->objectName()));
            const QByteArray key(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
            QVERIFY2(!seen.contains(key),
                     qPrintable(a->objectName() + QStringLiteral(" looks like ") + seen.value(key)));
            seen.insert(key, a->objectName());
        }
        QVERIFY(picture(w.action(QStringLiteral("mnuArkiv_Avsluta"))->icon()) !=
                picture(w.action(QStringLiteral("mnuRedigera_KlippUt"))->icon()));
        // The program's own picture, and the list marks, are ours too and tell apart.
        QVERIFY(!picture(w.windowIcon()).isNull());
        QList<QImage> marks;
        for (auto m : {Icons::ListIcon::LentOut, Icons::ListIcon::Replace, Icons::ListIcon::MightReplace,
                       Icons::ListIcon::ReRecord}) {
            marks << picture(Icons::listIcon(m));
            QVERIFY(!marks.last().isNull());
            QCOMPARE(marks.count(marks.last()), 1);
        }
        QVERIFY(w.close());
    }

    // NUM and CAPS cannot be read on every desktop: their panels are not shown empty.
    void onlyPanelsThatCanBeFilled() {
        TestEnvironment env;
        ScriptedPrompter prompter;
        frmMain w;
        w.show();
        w.startUp();
        QVERIFY(w.findChild<QLabel*>(QStringLiteral("staStd_1"))->isVisible());
        QVERIFY(w.findChild<QLabel*>(QStringLiteral("staStd_2"))->isVisible());
        QVERIFY(!w.findChild<QLabel*>(QStringLiteral("staStd_3"))->isVisible());
        QVERIFY(!w.findChild<QLabel*>(QStringLiteral("staStd_4"))->isVisible());
        QVERIFY(w.close());
    }

    // On a wide window the title column takes the room the other columns leave; narrower again, it
    // gives it back. Columns switched on show their whole caption.
    void titleColumnTakesTheSpareWidth() {
        TestEnvironment env;
        ScriptedPrompter prompter;
        frmMain w;
        w.show();
        w.startUp();
        QHeaderView* h = w.list()->horizontalHeader();
        const auto visibleWidth = [&] {
            int sum = 0;
            for (int c = 0; c < h->count(); ++c)
                sum += h->isSectionHidden(c) ? 0 : h->sectionSize(c);
            return sum;
        };
        w.list()->setFixedWidth(3000);
        QTRY_COMPARE(visibleWidth(), w.list()->viewport()->width());
        QVERIFY(h->sectionSize(ListColumn::MovieTitle) > 1000);
        w.list()->setFixedWidth(400);
        QTRY_COMPARE(h->sectionSize(ListColumn::MovieTitle), 2000 / 15);
        for (int c = 0; c < ListColumn::Count; ++c) {
            QAction* item = w.findChild<QAction*>(QStringLiteral("mnuListColumnItem_%1").arg(c));
            if (!item->isChecked())
                item->trigger();
            QVERIFY2(h->sectionSize(c) >= h->sectionSizeHint(c), qPrintable(QString::number(c)));
        }
        QVERIFY(w.close());
    }

    // F1 with no browser on the desktop says so, instead of nothing.
    void pageThatCannotBeOpenedIsReported() {
        TestEnvironment env;
        NoBrowserPrompter prompter;
        frmMain w;
        w.show();
        w.startUp();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(&w, Qt::Key_F1);
        QCOMPARE(prompter.calls.size(), 2);
        QCOMPARE(prompter.calls[0].kind, QStringLiteral("openUrl"));
        QCOMPARE(prompter.calls[1].kind, QStringLiteral("ask"));
        QVERIFY(prompter.calls[1].text.contains(prompter.calls[0].text));
        QCOMPARE(prompter.calls[1].icon, Prompter::Icon::Warning);
        QVERIFY(w.close());
    }

    // Titles show whole in their title bars, a movie's long name included.
    void dialogTitlesFit() {
        TestEnvironment env;
        ScriptedPrompter prompter;
        frmMain w;
        w.startUp();
        Database& db = w.collection().db();
        frmSelect languages(db, frmSelect::Variant::SpokenLanguages, frmSelect::Remove, {}, {}, &w);
        frmGenre genres(db, QStringLiteral("The Long Harbour: A Quiet Film"),
                        w.pane().film().GenreCollection(), &w);
        for (QDialog* dialog : {static_cast<QDialog*>(&languages), static_cast<QDialog*>(&genres)}) {
            QFont bold = dialog->font();
            bold.setBold(true);
            // The title's text, the icon and three title-bar buttons.
            QVERIFY2(dialog->width() >= QFontMetrics(bold).horizontalAdvance(dialog->windowTitle()) + 100,
                     qPrintable(dialog->windowTitle()));
        }
        QVERIFY(w.close());
    }

    // The add-actor window opens beside the cast list but whole on the screen, even with the main
    // window at the bottom of it.
    void addActorWindowOnScreen() {
        TestEnvironment env;
        ScriptedPrompter prompter;
        frmMain w;
        w.show();
        w.startUp();
        const QRect area = w.screen()->availableGeometry();
        w.move(area.left(), area.bottom() - w.height() / 2);
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QRect placed;
        QTimer::singleShot(0, this, [&] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                placed = dialog->frameGeometry();
                dialog->close();
            }
        });
        w.pane().findChild<QPushButton*>(QStringLiteral("cmdActorAdd"))->click();
        QVERIFY(placed.isValid());
        QVERIFY2(area.contains(placed), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                       .arg(placed.x())
                                                       .arg(placed.y())
                                                       .arg(placed.width())
                                                       .arg(placed.height())));
        QVERIFY(w.close());
    }
};

QTEST_MAIN(tst_Looks)
#include "tst_Looks.moc"
