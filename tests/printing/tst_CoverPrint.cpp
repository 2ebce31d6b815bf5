/*
 * Tests the DVD cover dialog as a user drives it, with its printed output measured on a rendered
 * PDF page. init writes a solid red JPEG as the cover and points the dialog's printer source at an
 * A4 PDF file in a scratch folder. Each test then clicks through the dialog and checks the prompts
 * recorded by a ScriptedPrompter. PrintTools renders the PDF with the poppler tools, and redArea
 * finds where the picture landed, in centimetres. cleanup removes the printer source and the
 * scratch environment, so every test starts from a fresh folder and the default printer hook.
 */
#include "PrintTools.h"

#include "mainwindow/frmMain.h"
#include "printing/ui/frmDVDCoverPrint.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace kestrova;

// The DVD cover dialog as a user drives it, its prints measured on the rendered PDF page.
class tst_CoverPrint : public QObject {
    Q_OBJECT

    TestEnvironment* m_env = nullptr;
    // Paths in the current test's scratch folder, set again by each init.
    QString m_picture, m_pdf;

    // Unlike the helpers in the other tests, this returns null without a message when the control
    // is absent.
    template <typename T> static T* child(QWidget* w, const char* name) {
        return w->findChild<T*>(QString::fromLatin1(name));
    }
    static void click(QWidget* w) {
        // Clicks the centre of the widget, the same way a user's mouse click arrives.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
    }
    static void clickRadio(QRadioButton* b) {
        // Clicks six pixels in from the left, on the radio's indicator, at half its height.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
    // Selects all the text, deletes it and types through key events, so the box's editing signals
    // fire as they would for a user.
    static void type(QLineEdit* box, const QString& text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    // The box around the picture's red pixels on a page drawn at dpi.
    static QRect redArea(const QImage& page) {
        // Starts as a null rect. Uniting a null rect with a pixel gives that pixel, so the first
        // red pixel sets the area and later ones only widen it. If no pixel matches, the area
        // stays empty and the size checks fail.
        QRect area;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QColor c = page.pixelColor(x, y);
                // A threshold is used instead of exact red because JPEG compression and rendering
                // shift the colours slightly.
                if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                    area |= QRect(x, y, 1, 1);
            }
        return area;
    }

private slots:
    void initTestCase() {
        // Skips the whole class when pdftotext or pdftoppm is missing, since every check reads the
        // rendered PDF.
        if (const QString why = PrintTools::missing(); !why.isEmpty())
            QSKIP(qPrintable(why));
    }
    void init() {
        m_env = new TestEnvironment;
        QImage red(600, 404, QImage::Format_RGB32);
        red.fill(Qt::red);
        m_picture = m_env->scratch(QStringLiteral("cover.jpg"));
        QVERIFY(red.save(m_picture, "JPG"));
        m_pdf = m_env->scratch(QStringLiteral("cover.pdf"));
        // Every print goes to an A4 PDF at m_pdf instead of a real printer. The lambda captures
        // this, so it must be removed in cleanup before the fixture changes.
        frmDVDCoverPrint::setPrinterSource([this] {
            auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(m_pdf);
            p->setPageSize(QPageSize(QPageSize::A4));
            return p;
        });
    }
    void cleanup() {
        // An empty function clears the hook set here or in noPrinter, so it never outlives its
        // test.
        frmDVDCoverPrint::setPrinterSource({});
        delete m_env;
    }

    void dvdSizeOnA4() {
        ScriptedPrompter prompter;
        frmDVDCoverPrint dialog;
        QVERIFY(dialog.setDVDCover(m_picture));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(child<QLineEdit>(&dialog, "txtWidth")->isReadOnly());
        // In the standard DVD mode the size boxes are read-only and take no focus.
        QCOMPARE(child<QLineEdit>(&dialog, "txtWidth")->focusPolicy(), Qt::NoFocus);
        click(child<QPushButton>(&dialog, "cmdPrint"));
        QCOMPARE(prompter.texts(), QStringList{QStringLiteral("Sent to printer!")});
        const int dpi = 100;
        const QImage page = PrintTools::render(m_pdf, 1, dpi);
        QVERIFY(!page.isNull());
        // The page is wider than it is tall, so the cover is printed in landscape.
        QVERIFY(page.width() > page.height());
        const QRect red = redArea(page);
        // Converts pixels at 100 dpi to centimetres: 1075 pixels gives 1075 × 2.54 / 100 = 27.305
        // cm. One pixel is 0.0254 cm, so the 0.05 tolerance allows about two pixels.
        const auto cm = [&](int pixels) { return pixels * 2.54 / dpi; };
        QVERIFY2(std::abs(cm(red.left()) - 1.29) < 0.05, qPrintable(QString::number(cm(red.left()))));
        QVERIFY2(std::abs(cm(red.top()) - 1.20) < 0.05, qPrintable(QString::number(cm(red.top()))));
        QVERIFY2(std::abs(cm(red.width()) - 27.305) < 0.05, qPrintable(QString::number(cm(red.width()))));
        QVERIFY2(std::abs(cm(red.height()) - 18.415) < 0.05, qPrintable(QString::number(cm(red.height()))));
        // Only when the variable names a folder is a picture of the dialog saved there.
        if (qEnvironmentVariableIsSet("KESTROVA_SCREENSHOTS"))
            dialog.grab().save(qEnvironmentVariable("KESTROVA_SCREENSHOTS") + QStringLiteral("/cover.png"));
    }

    void customSizes_data() {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("no width") << ""
                                  << "10" << QStringList{"Custom width must be specified"};
        QTest::newRow("no height") << "10"
                                   << "" << QStringList{"Custom height must be specified"};
        QTest::newRow("width text") << "ten"
                                    << "10" << QStringList{"Custom width must be numeric"};
        QTest::newRow("height text") << "10"
                                     << "1O" << QStringList{"Custom height must be numeric"};
        // Zero is rejected with the same numeric message as text, and 1O holds a letter O instead
        // of a zero.
        QTest::newRow("no size") << "0"
                                 << "10" << QStringList{"Custom width must be numeric"};
        QTest::newRow("fits") << "12.5"
                              << "10" << QStringList{"Sent to printer!"};
        // Both size warnings are shown, yet printing still goes ahead, so the last message is Sent
        // to printer!.
        QTest::newRow("larger than the page")
            << "40"
            << "30"
            << QStringList{"Printer width is less than 30.000", "Printer height is less than 40.000",
                           "Sent to printer!"};
    }
    void customSizes() {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QStringList, messages);
        // The default locale is shared by the whole process and localeNumbers changes it, so US
        // English is set here to make 12.5 parse with a point.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        ScriptedPrompter prompter;
        frmDVDCoverPrint dialog;
        QVERIFY(dialog.setDVDCover(m_picture));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        clickRadio(child<QRadioButton>(&dialog, "optCustom"));
        QVERIFY(!child<QLineEdit>(&dialog, "txtWidth")->isReadOnly());
        type(child<QLineEdit>(&dialog, "txtWidth"), width);
        type(child<QLineEdit>(&dialog, "txtHeight"), height);
        click(child<QPushButton>(&dialog, "cmdPrint"));
        QCOMPARE(prompter.texts(), messages);
        // The PDF exists exactly when the last message is Sent to printer!. Each rejected row must
        // leave no file behind.
        QCOMPARE(QFileInfo::exists(m_pdf), messages.last() == u"Sent to printer!");
    }

    // Sizes are read and shown with the user's decimal and group separators.
    void localeNumbers() {
        ScriptedPrompter prompter;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        {
            frmDVDCoverPrint dialog;
            QVERIFY(dialog.setDVDCover(m_picture));
            dialog.show();
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            // In German the standard width is shown with a comma decimal separator.
            QCOMPARE(child<QLineEdit>(&dialog, "txtWidth")->text(), QStringLiteral("27,305"));
            clickRadio(child<QRadioButton>(&dialog, "optCustom"));
            type(child<QLineEdit>(&dialog, "txtWidth"), QStringLiteral("12,5"));
            // Tab moves the focus away, which makes the box reformat its value to three decimals:
            // 12,5 becomes 12,500.
            QTest::keyClick(child<QLineEdit>(&dialog, "txtWidth"), Qt::Key_Tab);
            QCOMPARE(child<QLineEdit>(&dialog, "txtWidth")->text(), QStringLiteral("12,500"));
        }
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        frmDVDCoverPrint dialog;
        QVERIFY(dialog.setDVDCover(m_picture));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        clickRadio(child<QRadioButton>(&dialog, "optCustom"));
        type(child<QLineEdit>(&dialog, "txtWidth"), QStringLiteral("1234.5"));
        QTest::keyClick(child<QLineEdit>(&dialog, "txtWidth"), Qt::Key_Tab);
        // In US English, 1234.5 comes back with a group separator and three decimals.
        QCOMPARE(child<QLineEdit>(&dialog, "txtWidth")->text(), QStringLiteral("1,234.500"));
        QVERIFY(prompter.texts().isEmpty());
    }

    void noPrinter() {
        // A source that yields no printer must give the default printer warning, with a warning
        // icon.
        frmDVDCoverPrint::setPrinterSource([] { return std::unique_ptr<QPrinter>(); });
        ScriptedPrompter prompter;
        frmDVDCoverPrint dialog;
        QVERIFY(dialog.setDVDCover(m_picture));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        click(child<QPushButton>(&dialog, "cmdPrint"));
        QCOMPARE(prompter.texts(),
                 QStringList{QStringLiteral("Printer error. Make sure you have a default printer.")});
        QCOMPARE(prompter.calls.last().icon, Prompter::Icon::Warning);
    }

    // A file that is no picture is reported, and the dialog is not shown.
    void brokenPicture() {
        ScriptedPrompter prompter;
        QFile broken(m_env->scratch(QStringLiteral("broken.jpg")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("this is text, not a picture");
        broken.close();
        frmDVDCoverPrint dialog;
        // setDVDCover returns false and reports the failure once. The text names the form's load
        // step, and no cover path is kept.
        QVERIFY(!dialog.setDVDCover(broken.fileName()));
        QCOMPARE(prompter.texts().size(), 1);
        QVERIFY2(prompter.texts()[0].contains(QStringLiteral("frmDVDCoverPrint_Form_Load")),
                 qPrintable(prompter.texts()[0]));
        QVERIFY(dialog.DVDCover().isEmpty());
    }

    // From the main window's menu: the picture asked for first, then the dialog with its preview.
    void fromTheMenu() {
        ScriptedPrompter prompter;
        frmMain w;
        w.startUp();
        // An empty choice cancels the file prompt, so the first trigger only asks for the picture
        // and shows no dialog.
        prompter.choose(QString());
        w.action(QStringLiteral("mnuPrintDVDCover"))->trigger();
        QCOMPARE(prompter.calls.last().kind, QStringLiteral("openFile"));
        QCOMPARE(prompter.calls.last().text, QStringLiteral("Open cover"));

        prompter.choose(m_picture);
        bool shown = false;
        // The dialog runs modally inside trigger(), so this timer fires from the dialog's own
        // event loop. It checks the dialog and then closes it with Exit, which lets trigger()
        // return. A QVERIFY failing in here only leaves the lambda, so shown stays false and the
        // check after trigger() fails.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<frmDVDCoverPrint*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QCOMPARE(dialog->DVDCover(), m_picture);
            QVERIFY(!child<QLabel>(dialog, "imgPreview")->pixmap().isNull());
            shown = true;
            click(child<QPushButton>(dialog, "cmdExit"));
        });
        w.action(QStringLiteral("mnuPrintDVDCover"))->trigger();
        QVERIFY(shown);
        // Cleared before closing, since the test expects close() to be accepted.
        w.collection().gblnDatabaseChanged = false;
        QVERIFY(w.close());
    }
};

QTEST_MAIN(tst_CoverPrint)
#include "tst_CoverPrint.moc"
