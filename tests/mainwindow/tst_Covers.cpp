/*
 * Exercises covers, thumbnails, the movie path and playback through a real shown frmMain and its
 * DetailPane. init builds a fresh environment, prompter and window for every test, and cleanup
 * clears the changed flag and button state before closing. showMovie loads a Film straight into
 * the pane and turns the cover panel to page 1, where the cover controls live. Small helpers build
 * solid or noisy pictures in memory and write them to exact byte sizes. Data-driven tests cover
 * CImageInfo header parsing, the thumbnail size rules, MovieFile path conversion and the quality
 * fallback of Pictures::thumbnailJpeg. Modal dialogs are driven from zero-delay timers queued
 * before the click that opens them.
 */
#include "mainwindow/DetailPane.h"
#include "mainwindow/MediaPlayer.h"
#include "mainwindow/Pictures.h"
#include "mainwindow/detail/CoverPanel.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmOmslag.h"
#include "model/CoverFiles.h"
#include "model/Film.h"
#include "model/ImageInfo.h"
#include "model/MovieFile.h"
#include "model/System.h"
#include "model/Thumbnails.h"
#include "store/Paths.h"
#include "store/Settings.h"
#include "support/ListClick.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <functional>

using namespace kestrova;

namespace {

// A solid-colour RGB32 picture, red unless another colour is given.
QImage picture(int w, int h, QColor colour = QColor(200, 40, 40)) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Encodes the image in memory in the named Qt image format, with no file involved.
QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return bytes;
}

// A picture file padded after its end to exactly `size` bytes (readers stop at the picture's end).
QString writePicture(const QString& path, const QImage& image, const char* format, qint64 size = 0) {
    // Zero bytes are appended only when size is larger than the encoding, so a 170 x 240 PNG
    // padded to 25,001 bytes is one byte over the thumbnail limit. An empty string returned on a
    // failed write is what callers check for.
    QByteArray bytes = encoded(image, format);
    if (size > bytes.size())
        bytes.append(QByteArray(size - bytes.size(), '\0'));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    return path;
}

// A GIF header: Qt writes no GIF, and the reader needs only the logical screen descriptor.
QByteArray gifHeader(int w, int h) {
    QByteArray d("GIF89a");
    // Width and height follow the signature as little-endian 16-bit values; 300 becomes 0x2C then
    // 0x01.
    d.append(char(w & 0xFF)).append(char(w >> 8)).append(char(h & 0xFF)).append(char(h >> 8));
    // A packed-fields byte and two zero bytes complete the descriptor that the reader needs.
    d.append(char(0xF2)).append(2, '\0');
    return d;
}

} // namespace

// Covers, thumbnails and the movie file, through the real pane and its dialogs.
class tst_Covers : public QObject {
    Q_OBJECT

    TestEnvironment* m_env = nullptr;
    // These are created in init and deleted in cleanup, one set per test function.
    ScriptedPrompter* m_prompter = nullptr;
    frmMain* m_w = nullptr;

    DetailPane& pane() { return m_w->pane(); }
    // Warns with the control's name when it is not found, so a renamed control shows in the log.
    template <typename T> T* find(const QString& name) {
        T* w = m_w->findChild<T*>(name);
        if (!w)
            qWarning("no control %s", qPrintable(name));
        return w;
    }
    // Reads the stored system parameters first, so only the two default folders change before
    // saving.
    void setDefaultFolders(const QString& covers, const QString& movies) {
        System s(m_w->collection().db());
        s.GetSystemParams();
        s.setDefaultCoverPath(covers);
        s.setDefaultMoviePath(movies);
        QVERIFY(s.SaveSystemParams());
    }
    // Shows a movie with these paths, as a row click would.
    void showMovie(const QString& front, const QString& back, const QString& moviePath = {}) {
        // Replaces the pane's film in place with an existing (not new) movie numbered 1, then
        // shows it as a row click would.
        Film& f = pane().film();
        f = Film(m_w->collection().db());
        f.setNy(false);
        f.setFilmNr(1);
        f.setFilmNamn(QStringLiteral("Heat"));
        f.setOmslagSökväg1(front);
        f.setOmslagSökväg2(back);
        f.setMoviePath(moviePath);
        pane().VisaFilm();
        pane().coverPanel().showPage(1);
    }

private slots:
    // The window is shown and waited on until exposed, because several tests check visibility; the
    // prompter is cleared so startUp's own prompts do not count.
    void init() {
        m_env = new TestEnvironment;
        m_prompter = new ScriptedPrompter;
        m_w = new frmMain;
        m_w->show();
        m_w->startUp();
        QVERIFY(QTest::qWaitForWindowExposed(m_w));
        m_prompter->clear();
    }
    // The changed flag and the button state are reset before closing, then the objects are deleted
    // in the reverse of their creation order.
    void cleanup() {
        m_w->collection().gblnDatabaseChanged = false;
        m_w->FixaKnappar(false, false);
        m_w->close();
        delete m_w;
        delete m_prompter;
        delete m_env;
    }

    void headerReader_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("depth");
        const QByteArray jpeg = encoded(picture(170, 240), "jpg");
        // Broken JPEGs: one with an APP0 segment whose length field is 0, followed by 4000 0xFF
        // bytes, and one whose length 0xFFF0 (65,520) runs far past the 100 bytes after it.
        QByteArray zeroLength("\xFF\xD8\xFF\xE0\x00\x00", 6);
        zeroLength.append(QByteArray(4000, '\xFF'));
        QByteArray pastEnd("\xFF\xD8\xFF\xE0\xFF\xF0", 6);
        pastEnd.append(QByteArray(100, 'x'));
        // Expected type codes per row: 3 for PNG, 2 for JPEG, 4 for BMP, 1 for GIF and 0 for
        // unreadable input, which also gives zero width, height and depth.
        QTest::newRow("PNG") << encoded(picture(170, 240), "png") << 3 << 170 << 240 << 24;
        QTest::newRow("PNG with alpha")
            << encoded(QImage(33, 44, QImage::Format_ARGB32), "png") << 3 << 33 << 44 << 32;
        QTest::newRow("JPEG") << jpeg << 2 << 170 << 240 << 24;
        QTest::newRow("BMP") << encoded(picture(171, 239), "bmp") << 4 << 171 << 239 << 24;
        QTest::newRow("GIF") << gifHeader(300, 200) << 1 << 300 << 200 << 3;
        QTest::newRow("JPEG cut before its frame") << jpeg.left(30) << 0 << 0 << 0 << 0;
        QTest::newRow("JPEG segment of length zero") << zeroLength << 0 << 0 << 0 << 0;
        QTest::newRow("JPEG segment past the end") << pastEnd << 0 << 0 << 0 << 0;
        QTest::newRow("text") << QByteArray("hello, world") << 0 << 0 << 0 << 0;
        QTest::newRow("empty") << QByteArray() << 0 << 0 << 0 << 0;
    }
    void headerReader() {
        QFETCH(QByteArray, bytes);
        CImageInfo info;
        // The header is read from memory; every field must fall back to zero when parsing fails.
        info.readBytes(bytes);
        QTEST(info.ImageType(), "type");
        QTEST(info.Width(), "width");
        QTEST(info.Height(), "height");
        QTEST(info.Depth(), "depth");
    }

    void thumbnailRules_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("message");
        // 25,000 bytes is the largest size accepted, and one pixel off in either dimension is
        // refused; size 0 adds no padding.
        QTest::newRow("170 x 240 at 25,000 bytes")
            << 170 << 240 << qint64(25000) << "Local thumbnail was added.";
        QTest::newRow("25,001 bytes")
            << 170 << 240 << qint64(25001) << "Thumbnail may not exceed 25,000 bytes.";
        QTest::newRow("171 wide") << 171 << 240 << qint64(0) << "Thumbnail must be 170 pixels wide.";
        QTest::newRow("239 high") << 170 << 239 << qint64(0) << "Thumbnail must be 240 pixels high.";
    }
    // The manager adds a local thumbnail only when it keeps the rules; the pane then shows it.
    void thumbnailRules() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(qint64, size);
        QFETCH(QString, message);
        const QString file =
            writePicture(m_env->scratch(QStringLiteral("thumb.png")), picture(width, height), "png", size);
        QVERIFY(!file.isEmpty());
        // The id is written before and again after showMovie, so the manager opened below sees
        // 0000042 whatever showing the film put in that field.
        pane().txt(31)->setText(QStringLiteral("0000042"));
        showMovie({}, {});
        pane().txt(31)->setText(QStringLiteral("0000042"));
        // The file the manager's Add Local button asks for.
        m_prompter->choose(file);
        QTimer::singleShot(0, this, [this] {
            QWidget* manager = QApplication::activeModalWidget();
            QVERIFY(manager);
            auto* add = manager->findChild<QPushButton*>(QStringLiteral("cmdAddLocal"));
            QVERIFY(add && add->isVisible());
            QTest::mouseClick(add, Qt::LeftButton);
            // A manager that closed itself after adding needs no Exit click; one still open after
            // a refusal is closed here.
            if (manager->isVisible())
                QTest::mouseClick(manager->findChild<QPushButton*>(QStringLiteral("cmdExit")),
                                  Qt::LeftButton);
        });
        QTest::mouseClick(find<QPushButton>(QStringLiteral("cmdEditThumbnail")), Qt::LeftButton);
        QVERIFY(m_prompter->shown(message));
        // Only the row whose message starts with Local is accepted; it stores the file as
        // 0000042.png in the program's Thumbs folder and shows it in imgCover_2.
        const bool added = message.startsWith(u"Local");
        const QString stored =
            QDir(Paths::inProgramFolder(QStringLiteral("Thumbs"))).filePath(QStringLiteral("0000042.png"));
        QCOMPARE(QFile::exists(stored), added);
        QCOMPARE(pane().coverPanel().thumbnail(), added ? stored : QString());
        QCOMPARE(find<QLabel>(QStringLiteral("imgCover_2"))->pixmap().isNull(), !added);
        // The chosen file's folder is remembered even when the thumbnail is refused.
        QCOMPARE(Settings::read(QStringLiteral("ZEMAb"), QStringLiteral("AddLocalThumbPath")),
                 m_env->scratchFolder());
    }

    // "ZEMAb Tools" > "Thumbnail generator" opens the generator, modal.
    void thumbnailGeneratorFromTheMenu() {
        QString opened;
        // The generator is modal, so its title is read and it is closed from a timer queued before
        // the menu entry is triggered.
        QTimer::singleShot(0, this, [&] {
            QWidget* generator = QApplication::activeModalWidget();
            QVERIFY(generator);
            opened = generator->windowTitle();
            QTest::mouseClick(generator->findChild<QPushButton*>(QStringLiteral("cmdExit")), Qt::LeftButton);
        });
        QAction* entry = m_w->action(QStringLiteral("mnuThumbnailGenerator"));
        QVERIFY(entry->isEnabled());
        entry->trigger();
        QCOMPARE(opened, QStringLiteral("ZEMAb Thumbnail Generator"));
    }

    // A BMP would be stored where the pane never looks; an unreadable file is told as such.
    void thumbnailRefusals() {
        const QString bmp = writePicture(m_env->scratch(QStringLiteral("t.bmp")), picture(170, 240), "bmp");
        QCOMPARE(Thumbnails::check(bmp), Thumbnails::Check::TooLarge); // 163 kB uncompressed
        // A path that does not exist is Unreadable, while a file of 100 'x' bytes is readable but
        // of no known type.
        QCOMPARE(Thumbnails::check(m_env->scratch(QStringLiteral("missing.jpg"))),
                 Thumbnails::Check::Unreadable);
        QFile junk(m_env->scratch(QStringLiteral("junk.jpg")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(100, 'x'));
        junk.close();
        QCOMPARE(Thumbnails::check(junk.fileName()), Thumbnails::Check::UnknownType);
        QVERIFY(!Thumbnails::message(Thumbnails::Check::UnknownType).isEmpty());
        // Ids that are not digits never name a file.
        for (const QString& id :
             {QStringLiteral("../x"), QStringLiteral("*"), QString(), QStringLiteral("12a")}) {
            QVERIFY(!Thumbnails::isValidId(id));
            QCOMPARE(Thumbnails::remove(id), 0);
        }
    }

    // Deleting removes every file of the movie's id and nothing else; with none there is no message.
    void thumbnailDelete() {
        const QDir thumbs(Paths::inProgramFolder(QStringLiteral("Thumbs")));
        QVERIFY(QDir().mkpath(thumbs.path()));
        writePicture(thumbs.filePath(QStringLiteral("0000042.jpg")), picture(170, 240), "jpg");
        // A second file whose name only begins with the id must survive, which shows removal
        // matches the whole id.
        writePicture(thumbs.filePath(QStringLiteral("00000421.jpg")), picture(170, 240), "jpg");
        showMovie({}, {});
        pane().txt(31)->setText(QStringLiteral("0000042"));
        pane().coverPanel().VisaThumbnail();
        QVERIFY(!pane().coverPanel().thumbnail().isEmpty());
        // Round 0 deletes the file and is told so. Round 1 finds nothing to remove and shows no
        // message; the driver clicks Delete only when it is visible.
        for (int round = 0; round < 2; ++round) {
            m_prompter->clear();
            QTimer::singleShot(0, this, [] {
                QWidget* manager = QApplication::activeModalWidget();
                QVERIFY(manager);
                auto* del = manager->findChild<QPushButton*>(QStringLiteral("cmdDeleteLocal"));
                if (del->isVisible())
                    QTest::mouseClick(del, Qt::LeftButton);
                QTest::mouseClick(manager->findChild<QPushButton*>(QStringLiteral("cmdExit")),
                                  Qt::LeftButton);
            });
            QTest::mouseClick(find<QPushButton>(QStringLiteral("cmdEditThumbnail")), Qt::LeftButton);
            QCOMPARE(m_prompter->shown(QStringLiteral("Local thumbnail was removed")), round == 0);
        }
        QVERIFY(!QFile::exists(thumbs.filePath(QStringLiteral("0000042.jpg"))));
        QVERIFY(QFile::exists(thumbs.filePath(QStringLiteral("00000421.jpg"))));
        QVERIFY(pane().coverPanel().thumbnail().isEmpty());
    }

    // A Windows path whose file lies in the default cover folder under another letter case is shown,
    // its path corrected and Save left on; the back cover looks only in "Covers".
    void coverFoundByFileName() {
        const QString folder = m_env->scratch(QStringLiteral("my covers"));
        QVERIFY(QDir().mkpath(folder));
        const QString front = writePicture(folder + QStringLiteral("/heat.jpg"), picture(300, 450), "jpg");
        writePicture(folder + QStringLiteral("/back.jpg"), picture(300, 450), "jpg");
        setDefaultFolders(folder, {});
        Film f(m_w->collection().db());
        f.setNy(true);
        // The new movie gets the next free number and is saved; then the list is reloaded and its
        // first row clicked like a user would.
        f.setFilmNr(f.CalculateNextAvailableMovieNr());
        f.setFilmNamn(QStringLiteral("Heat"));
        f.setOmslagSökväg1(QStringLiteral("C:\\Covers\\HEAT.JPG"));
        f.setOmslagSökväg2(QStringLiteral("back.jpg"));
        QVERIFY(f.Save());
        m_w->LaddaFilmer();
        QVERIFY(clickListRow(m_w->list(), 0));
        // The pane may fill after the click returns, so the name is polled.
        QTRY_VERIFY(pane().txt(1)->text() == u"Heat");
        pane().coverPanel().showPage(1);
        auto* front0 = find<QLabel>(QStringLiteral("imgCover_0"));
        QVERIFY(front0->isVisible());
        // cmdOmslag_0 opens the front viewer and cmdOmslag_1 is the front's Add/Delete. For the
        // back, cmdOmslag_2 is off and cmdOmslag_3 reads Delete because a back path is stored.
        QVERIFY(find<QPushButton>(QStringLiteral("cmdOmslag_0"))->isEnabled());
        QVERIFY(!find<QLabel>(QStringLiteral("lblCoverError_0"))->isVisible());
        QVERIFY(find<QLabel>(QStringLiteral("lblCoverError_1"))->isVisible());
        QVERIFY(!find<QPushButton>(QStringLiteral("cmdOmslag_2"))->isEnabled());
        QCOMPARE(find<QPushButton>(QStringLiteral("cmdOmslag_3"))->text(), QStringLiteral("Delete"));
        QVERIFY(m_w->action(QStringLiteral("mnuFilm_Spara"))->isEnabled());
        // Aspect fit: 2:3 in a 120 x 170 frame is as wide as the frame, centred vertically.
        QCOMPARE(front0->geometry(), QRect(3, 0, 113, 170));
        QCOMPARE(front0->property("path").toString(), front);
        // Moving the pane's data back into the film stores the corrected front path as the bare
        // file name, relative to the default cover folder.
        pane().OverforInfoTillObjektet();
        QCOMPARE(pane().film().OmslagSökväg1(), QStringLiteral("heat.jpg"));
        // The back cover's stored form is kept as it was, since it was not found.
        QCOMPARE(pane().film().OmslagSökväg2(), QStringLiteral("back.jpg"));
    }

    // While another page of the pane is in front, showing a movie decodes no cover; the Movie page
    // shows it when it comes to the front.
    void coversWaitForTheMoviePage() {
        const QString front =
            writePicture(m_env->scratch(QStringLiteral("front.jpg")), picture(300, 450), "jpg");
        auto* tabs = pane().findChild<QTabWidget*>(QStringLiteral("tabStd"));
        QVERIFY(tabs);
        QTabBar* bar = tabs->tabBar();
        // Tab 1 is brought to the front with a real click on the tab bar.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        QCOMPARE(tabs->currentIndex(), 1);
        showMovie(front, {});
        auto* front0 = find<QLabel>(QStringLiteral("imgCover_0"));
        // An empty path property means no cover was loaded while tab 1 was in front.
        QVERIFY(front0->property("path").toString().isEmpty());
        // Going back to tab 0, the Movie page, loads the cover.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
        QCOMPARE(front0->property("path").toString(), front);
        QVERIFY(front0->isVisible());
    }

    void coverThatCannotBeShown_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not a picture") << QByteArray("this is text, not a picture");
    }
    void coverThatCannotBeShown() {
        QFETCH(QByteArray, content);
        const QString path = m_env->scratch(QStringLiteral("front.jpg"));
        // The empty row writes no file, so its path is missing.
        if (!content.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        showMovie(path, {});
        // The movie's other fields still show even though the cover cannot be.
        QCOMPARE(pane().txt(1)->text(), QStringLiteral("Heat"));
        QVERIFY(find<QLabel>(QStringLiteral("lblCoverError_0"))->isVisible());
        QCOMPARE(find<QLabel>(QStringLiteral("lblCoverError_0"))->text(),
                 QStringLiteral("Incorrect path to cover"));
        QVERIFY(!find<QLabel>(QStringLiteral("imgCover_0"))->isVisible());
        QVERIFY(!find<QPushButton>(QStringLiteral("cmdOmslag_0"))->isEnabled());
        QVERIFY(!pane().coverPanel().pathCorrected());
    }

    // Add takes a chosen file and shows it; Delete clears it and switches Save on.
    void addAndDeleteCover() {
        const QString file =
            writePicture(m_env->scratch(QStringLiteral("wide.png")), picture(400, 100), "png");
        showMovie({}, {});
        auto* add = find<QPushButton>(QStringLiteral("cmdOmslag_1"));
        QCOMPARE(add->text(), QStringLiteral("Add"));
        m_prompter->choose(file);
        QTest::mouseClick(add, Qt::LeftButton);
        // The prompter's recorded text for the file dialog is its caption.
        QCOMPARE(m_prompter->calls.last().text, QStringLiteral("Open cover"));
        QCOMPARE(add->text(), QStringLiteral("Delete"));
        auto* image = find<QLabel>(QStringLiteral("imgCover_0"));
        QVERIFY(image->isVisible());
        // Wider than the frame's shape: full width, centred top to bottom, one pixel down.
        QCOMPARE(image->geometry(), QRect(0, (170 - 30) / 2 + 1, 120, 30));
        QVERIFY(m_w->action(QStringLiteral("mnuFilm_Spara"))->isEnabled());
        // Save is switched off first, so switching it back on can only come from the Delete below.
        m_w->FixaKnappar({}, false);
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(add->text(), QStringLiteral("Add"));
        QVERIFY(!image->isVisible());
        QVERIFY(!find<QPushButton>(QStringLiteral("cmdOmslag_0"))->isEnabled());
        QVERIFY(m_w->action(QStringLiteral("mnuFilm_Spara"))->isEnabled());
        pane().OverforInfoTillObjektet();
        QVERIFY(pane().film().OmslagSökväg1().isEmpty());
        // Printing without a cover only tells.
        QTest::mouseClick(find<QToolButton>(QStringLiteral("imgCoverPrint_0")), Qt::LeftButton);
        QVERIFY(m_prompter->shown(QStringLiteral("Add cover first")));
    }

    void viewerCloses_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("Esc") << 0;
        QTest::newRow("Enter") << 1;
        QTest::newRow("click on the picture") << 2;
    }
    void viewerCloses() {
        QFETCH(int, how);
        // A 100 x 400 picture is limited by height, so it must fill the viewer's height with its
        // centre within one pixel of the middle.
        const QString file =
            writePicture(m_env->scratch(QStringLiteral("tall.png")), picture(100, 400), "png");
        showMovie(file, {});
        bool seen = false;
        QTimer::singleShot(0, this, [&] {
            auto* viewer = qobject_cast<frmOmslag*>(QApplication::activeModalWidget());
            QVERIFY(viewer);
            seen = true;
            QCOMPARE(viewer->palette().color(QPalette::Window), QColor(Qt::black));
            QVERIFY(viewer->windowFlags() & Qt::FramelessWindowHint);
            const QRect r = viewer->picture()->geometry();
            QCOMPARE(r.height(), viewer->height());
            QVERIFY(qAbs(r.center().x() - viewer->width() / 2) <= 1);
            if (how == 0)
                QTest::keyClick(viewer, Qt::Key_Escape);
            else if (how == 1)
                QTest::keyClick(viewer, Qt::Key_Return);
            else
                QTest::mouseClick(viewer->picture(), Qt::LeftButton);
        });
        // The front cover's button opens the viewer modally; the queued driver checks it and
        // closes it in one of three ways.
        QTest::mouseClick(find<QPushButton>(QStringLiteral("cmdOmslag_0")), Qt::LeftButton);
        QVERIFY(seen);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void moviePathRules_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("defaultPath");
        QTest::addColumn<QString>("stored");
        // With no default, the path is kept as chosen. Under the default, the remainder becomes a
        // backslash path with a leading backslash. Only a leading default is removed, with or
        // without its trailing slash, and a default that appears later in the path leaves it as
        // chosen.
        QTest::newRow("no default") << "/m/a.mkv"
                                    << ""
                                    << "/m/a.mkv";
        QTest::newRow("below the default") << "/movies/sub/a.mkv"
                                           << "/movies/"
                                           << "\\sub\\a.mkv";
        QTest::newRow("default text again inside") << "/movies/x/movies/a.mkv"
                                                   << "/movies"
                                                   << "\\x\\movies\\a.mkv";
        QTest::newRow("elsewhere, default inside") << "/disk/movies/a.mkv"
                                                   << "/movies/"
                                                   << "/disk/movies/a.mkv";
    }
    void moviePathRules() {
        QFETCH(QString, chosen);
        QFETCH(QString, defaultPath);
        QTEST(MovieFile::fromChosen(chosen, defaultPath), "stored");
        // resolve must turn every stored form back into the chosen path.
        QCOMPARE(MovieFile::resolve(MovieFile::fromChosen(chosen, defaultPath), defaultPath), chosen);
        QCOMPARE(MovieFile::resolve(QStringLiteral("\\sub\\a.mkv"), QStringLiteral("/movies/")),
                 QStringLiteral("/movies/sub/a.mkv"));
    }

    // Cancel and an emptied box leave the path; OK with a chosen file stores it relative.
    void moviePathDialog() {
        const QString movies = m_env->scratch(QStringLiteral("movies"));
        setDefaultFolders({}, movies);
        showMovie({}, {}, QStringLiteral("/old.mkv"));
        // run queues a copy of the driver and then opens the path dialog through cmdEditMoviePath;
        // the click returns only after the dialog closes.
        const auto run = [&](const std::function<void(QWidget*)>& act) {
            QTimer::singleShot(0, this, [act] {
                QWidget* dialog = QApplication::activeModalWidget();
                QVERIFY(dialog);
                act(dialog);
            });
            QTest::mouseClick(find<QToolButton>(QStringLiteral("cmdEditMoviePath")), Qt::LeftButton);
        };
        run([](QWidget* d) {
            d->findChild<QLineEdit*>(QStringLiteral("txtMoviePath"))->setText(QStringLiteral("/new.mkv"));
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
        });
        // Cancel drops the typed path.
        QCOMPARE(pane().coverPanel().moviePath(), QStringLiteral("/old.mkv"));
        run([](QWidget* d) {
            d->findChild<QLineEdit*>(QStringLiteral("txtMoviePath"))->clear();
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        });
        // OK with an emptied box keeps the old path.
        QCOMPARE(pane().coverPanel().moviePath(), QStringLiteral("/old.mkv"));
        m_prompter->choose(movies + QStringLiteral("/sub/film.mkv"));
        run([](QWidget* d) {
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("cmdBrowse")), Qt::LeftButton);
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        });
        // Browse takes the queued file below the default movies folder, which is stored relative
        // as \sub\film.mkv and enables Save and Play, with the movie's name in the tooltip.
        QCOMPARE(pane().coverPanel().moviePath(), QStringLiteral("\\sub\\film.mkv"));
        QVERIFY(m_w->action(QStringLiteral("mnuFilm_Spara"))->isEnabled());
        QVERIFY(m_w->action(QStringLiteral("mnuPlayMovie"))->isEnabled());
        QCOMPARE(find<QToolButton>(QStringLiteral("imgPlayMovie"))->toolTip(), QStringLiteral("Play Heat"));
        pane().OverforInfoTillObjektet();
        QCOMPARE(pane().film().MoviePath(), QStringLiteral("\\sub\\film.mkv"));
    }

    // A cover becomes a 170 x 240 JPEG under the service's limit; a busy one falls back to normal quality.
    void thumbnailGenerator_data() {
        QTest::addColumn<int>("seed");
        QTest::addColumn<int>("quality");
        QTest::newRow("plain cover") << 0 << 75;
        QTest::newRow("noisy cover") << 1 << 50;
    }
    void thumbnailGenerator() {
        QFETCH(int, seed);
        QImage cover(1000, 1500, QImage::Format_RGB32);
        cover.fill(QColor(20, 90, 160));
        if (seed) {
            // Fine noise at thumbnail scale: good quality needs more than 25,000 bytes for it.
            QImage noise(170, 240, QImage::Format_RGB32);
            // A fixed xorshift generator (shifts 13, 17, 5) starting from a fixed seed gives the
            // same noise on every run.
            quint32 x = 2463534242u;
            for (int y = 0; y < noise.height(); ++y)
                for (int c = 0; c < noise.width(); ++c) {
                    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
                    noise.setPixel(c, y, qRgb(int(x & 0xFF), int(x >> 8 & 0xFF), int(x >> 16 & 0xFF)));
                }
            // Because the noise is made at thumbnail size and scaled up, it survives being scaled
            // back down to 170 x 240.
            cover = noise.scaled(1000, 1500);
        }
        int used = 0;
        // thumbnailJpeg reports the quality it used; empty output means no quality fitted.
        const QByteArray jpeg = Pictures::thumbnailJpeg(cover, &used);
        if (jpeg.isEmpty())
            QSKIP("the noise does not fit even at normal quality on this JPEG library");
        QTEST(used, "quality");
        // Each row must fit within kMaxBytes and decode as a 170 x 240 JPEG.
        QVERIFY(jpeg.size() <= Thumbnails::kMaxBytes);
        CImageInfo info;
        info.readBytes(jpeg);
        QCOMPARE(info.ImageType(), int(CImageInfo::Jpg));
        QCOMPARE(QSize(info.Width(), info.Height()), QSize(170, 240));
    }

    // The player gets the absolute path as one argument whatever it holds; no shell ever sees it.
    void playHandsThePathAsOneArgument_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("blanks") << "my movie .mkv";
        QTest::newRow("quotes") << "say \"hi\" it's.mkv";
        QTest::newRow("command substitution") << "$(touch x) `touch y`;.mkv";
        QTest::newRow("leading dash") << "-rf.mkv";
    }
    void playHandsThePathAsOneArgument() {
        QFETCH(QString, name);
        const QString folder = m_env->scratch(QStringLiteral("player dir"));
        QVERIFY(QDir().mkpath(folder));
        const QString log = folder + QStringLiteral("/args");
        const QString script = folder + QStringLiteral("/record it.sh");
        QFile s(script);
        QVERIFY(s.open(QIODevice::WriteOnly));
        // The recorder writes each argument followed by a NUL into args beside itself, so blanks
        // and quotes stay inside one argument.
        s.write("#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$(dirname \"$0\")/args\"\n");
        s.close();
        s.setPermissions(s.permissions() | QFileDevice::ExeOwner);
        // The player setting quotes the script's path, which contains a blank, and puts
        // --fullscreen before the movie.
        Settings::save(QStringLiteral("Settings"), QStringLiteral("MediaPlayer"),
                       u'"' + script + QStringLiteral("\" --fullscreen"));
        const QString movies = m_env->scratch(QStringLiteral("movies"));
        setDefaultFolders({}, movies + u'/');
        // The prompter runs the program as the window program would, and waits for it.
        struct Running : ScriptedPrompter {
            // Records the call as the base class does, then runs the program with
            // QProcess::execute, which passes the list without a shell and waits for it to end.
            bool startProgram(const QString& program, const QStringList& arguments) override {
                ScriptedPrompter::startProgram(program, arguments);
                return QProcess::execute(program, arguments) == 0;
            }
        } running;
        // The movie is stored as a backslash plus the name and resolved against the movies folder.
        showMovie({}, {}, u'\\' + name);
        // Running from the player's folder means any substitution that did run would leave x or y
        // there, as checked below.
        const QString cwd = QDir::currentPath();
        QDir::setCurrent(folder);
        QTest::mouseClick(find<QToolButton>(QStringLiteral("imgPlayMovie")), Qt::LeftButton);
        QDir::setCurrent(cwd);
        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> args = f.readAll().split('\0');
        QCOMPARE(args.size(), 3); // two arguments, each ended by a NUL
        QCOMPARE(QString::fromUtf8(args[0]), QStringLiteral("--fullscreen"));
        // The second argument is the full path, built exactly from the default folder and the
        // name.
        QCOMPARE(QString::fromUtf8(args[1]), movies + u'/' + name);
        QVERIFY(!QFile::exists(folder + QStringLiteral("/x")));
        QVERIFY(!QFile::exists(folder + QStringLiteral("/y")));
    }

    // Without a player, and none searched, the desktop opens the file.
    void playWithoutPlayer() {
        setDefaultFolders({}, {});
        // No is queued as the answer to the prompt about the missing player.
        m_prompter->answer(Prompter::Answer::No);
        showMovie({}, {}, QStringLiteral("/films/a b.mkv"));
        QTest::mouseClick(find<QToolButton>(QStringLiteral("imgPlayMovie")), Qt::LeftButton);
        QVERIFY(m_prompter->shown(QStringLiteral("Media Player is missing")));
        // The file is handed to the desktop as a file URL, and its local path keeps the blank.
        QCOMPARE(m_prompter->calls.last().kind, QStringLiteral("openUrl"));
        QCOMPARE(QUrl(m_prompter->calls.last().text).toLocalFile(), QStringLiteral("/films/a b.mkv"));
        // With no movie path, both play controls are off and the tooltip says so.
        showMovie({}, {}, {});
        QVERIFY(!find<QToolButton>(QStringLiteral("imgPlayMovie"))->isEnabled());
        QVERIFY(!m_w->action(QStringLiteral("mnuPlayMovie"))->isEnabled());
        QCOMPARE(find<QToolButton>(QStringLiteral("imgPlayMovie"))->toolTip(),
                 QStringLiteral("There is no movie to play"));
    }
};

QTEST_MAIN(tst_Covers)
#include "tst_Covers.moc"
