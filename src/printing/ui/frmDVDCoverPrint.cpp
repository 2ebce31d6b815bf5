/*
 * A dialog that previews a cover picture and takes either the DVD insert size or a custom size in
 * centimetres. It prints the picture at that size on the default printer through CoverLayout. The
 * printer comes from a source function kept in one static shared by every dialog; setPrinterSource
 * replaces it, and without one the system's default printer is used. The constructor routes widget
 * signals through connectReported with procedure names for error reports. printCover checks the
 * size with coverSize, gets a printer, shows CoverLayout's warnings and then prints.
 */
#include "printing/ui/frmDVDCoverPrint.h"

#include "mainwindow/Icons.h"
#include "printing/CoverLayout.h"
#include "store/Felrapport.h"
#include "store/KestrovaError.h"
#include "store/Paths.h"
#include "store/Prompter.h"
#include "store/TextTable.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kestrova {

namespace {

frmDVDCoverPrint::PrinterSource& printerSource() {
    // A function-local static: it is shared by all dialogs and stays empty until setPrinterSource
    // sets it.
    static frmDVDCoverPrint::PrinterSource source;
    return source;
}

std::unique_ptr<QPrinter> defaultPrinter() {
    // Once a source is set, it alone decides, even when it gives no printer; printCover treats
    // that like a missing default printer.
    if (printerSource())
        return printerSource()();
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    // HighResolution makes the printer work at its device resolution rather than at screen
    // resolution.
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

QPushButton* button(const QString& caption, const char* name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Keeps each button from becoming the dialog's default button, so pressing Enter in a size box
    // presses none of them.
    b->setAutoDefault(false);
    return b;
}

// The prefix of every procedure name this dialog hands to error reports.
const QString kProcedure = QStringLiteral("frmDVDCoverPrint_");

} // namespace

void frmDVDCoverPrint::setPrinterSource(PrinterSource source) {
    printerSource() = std::move(source);
}

QString frmDVDCoverPrint::askForCover(const QString& defaultCoverFolder) {
    QString folder = Paths::fromStored(defaultCoverFolder);
    // An unset or missing stored folder falls back to Covers in the program folder. It is created
    // here so the open dialog starts in a folder that exists.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = Paths::inProgramFolder(QStringLiteral("Covers"));
        QDir().mkpath(folder);
    }
    return Prompter::current().openFile(HämtaText(169), folder, {QStringLiteral("Covers (*.jpg *.bmp)")});
}

frmDVDCoverPrint::frmDVDCoverPrint(const QString& coverFolder, QWidget* parent)
    : QDialog(parent), m_coverFolder(coverFolder) {
    setObjectName(QStringLiteral("frmDVDCoverPrint"));
    setWindowTitle(QStringLiteral("Kestrova - DVD Cover Print"));
    setWindowIcon(Icons::windowIcon());
    auto* layout = new QVBoxLayout(this);
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("imgPreview"));
    // The ratio of the DVD insert.
    m_preview->setFixedSize(330, 223);
    m_preview->setScaledContents(true);
    m_preview->setFrameShape(QFrame::Box);
    layout->addWidget(m_preview, 0, Qt::AlignHCenter);
    auto* frame = new QGroupBox(QStringLiteral("Size"), this);
    frame->setObjectName(QStringLiteral("fraSize"));
    auto* grid = new QGridLayout(frame);
    m_dvd = new QRadioButton(QStringLiteral("DVD cover size (width: 27.305 height: 18.415)"), frame);
    m_dvd->setObjectName(QStringLiteral("optDVD"));
    m_custom = new QRadioButton(QStringLiteral("Custom size"), frame);
    m_custom->setObjectName(QStringLiteral("optCustom"));
    m_width = new QLineEdit(frame);
    m_width->setObjectName(QStringLiteral("txtWidth"));
    m_height = new QLineEdit(frame);
    m_height->setObjectName(QStringLiteral("txtHeight"));
    grid->addWidget(m_dvd, 0, 0, 1, 3);
    grid->addWidget(m_custom, 1, 0, 1, 3);
    const QList<std::pair<QString, QLineEdit*>> boxes{{QStringLiteral("Width"), m_width},
                                                      {QStringLiteral("Height"), m_height}};
    for (int i = 0; i < 2; ++i) {
        auto* label = new QLabel(boxes[i].first, frame);
        label->setBuddy(boxes[i].second);
        grid->addWidget(label, 2 + i, 0);
        grid->addWidget(boxes[i].second, 2 + i, 1);
        grid->addWidget(new QLabel(QStringLiteral("cm"), frame), 2 + i, 2);
        // Both boxes start with the DVD sizes, written in the current locale's number format.
        boxes[i].second->setText(
            CoverLayout::formatCm(i == 0 ? CoverLayout::DvdWidth : CoverLayout::DvdHeight, QLocale()));
        boxes[i].second->installEventFilter(this);
        // A finished edit rewrites a valid number in the standard format; text that does not parse
        // is left for coverSize to reject.
        connectReported(boxes[i].second, &QLineEdit::editingFinished, this,
                        kProcedure + QStringLiteral("KollaFalt"),
                        [this, box = boxes[i].second] { reformat(box); });
    }
    layout->addWidget(frame);
    auto* row = new QHBoxLayout;
    auto* load = button(QStringLiteral("&Load"), "cmdLoad", this);
    auto* print = button(QStringLiteral("&Print"), "cmdPrint", this);
    auto* exit = button(QStringLiteral("&Exit"), "cmdExit", this);
    row->addWidget(load);
    row->addStretch();
    row->addWidget(print);
    row->addWidget(exit);
    layout->addLayout(row);
    const QString click = kProcedure + QStringLiteral("cmdStd_Click");
    connectReported(load, &QPushButton::clicked, this, click, &frmDVDCoverPrint::loadOther);
    connectReported(print, &QPushButton::clicked, this, kProcedure + QStringLiteral("PrintCover"),
                    &frmDVDCoverPrint::printCover);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    // Each switch toggles both buttons, so sizeChosen runs twice. It reads only the buttons'
    // current state, so the second run changes nothing.
    for (QRadioButton* o : {m_dvd, m_custom})
        connectReported(o, &QRadioButton::toggled, this, click, &frmDVDCoverPrint::sizeChosen);
    // sizeChosen is also called directly, so the boxes are read-only and filled whether or not the
    // toggled signal reached it.
    m_dvd->setChecked(true);
    sizeChosen();
}

// Closing hides the window and moves the focus, which ends the edit of a focused box: that must
// not reach this window once its own part is gone.
frmDVDCoverPrint::~frmDVDCoverPrint() {
    for (QLineEdit* box : {m_width, m_height}) {
        box->disconnect(this);
        box->removeEventFilter(this);
    }
}

bool frmDVDCoverPrint::setDVDCover(const QString& path) {
    QImageReader reader(path);
    // Applies any orientation the file records, so the picture is shown and printed the way it is
    // meant to stand.
    reader.setAutoTransform(true);
    QImage picture = reader.read();
    // On failure the error is reported, and the earlier picture and path stay as they were.
    if (picture.isNull()) {
        Felrapport(
            KestrovaError(
                ErrorNumber::FileNotFound,
                QStringLiteral("The picture %1 could not be loaded: %2").arg(path, reader.errorString()),
                QStringLiteral("frmDVDCoverPrint")),
            kProcedure + QStringLiteral("Form_Load"));
        return false;
    }
    m_path = path;
    m_picture = std::move(picture);
    // The picture is stretched to the preview's fixed size, ignoring its own ratio.
    m_preview->setPixmap(QPixmap::fromImage(
        m_picture.scaled(m_preview->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    return true;
}

void frmDVDCoverPrint::sizeChosen() {
    const bool custom = m_custom->isChecked();
    for (QLineEdit* box : {m_width, m_height}) {
        // With the DVD size chosen, the boxes become read-only and unfocusable, and their
        // background takes the button colour. Choosing custom size undoes all three.
        box->setReadOnly(!custom);
        box->setFocusPolicy(custom ? Qt::StrongFocus : Qt::NoFocus);
        QPalette p = box->palette();
        p.setColor(QPalette::Base, palette().color(custom ? QPalette::Base : QPalette::Button));
        box->setPalette(p);
    }
    // Going back to DVD size restores the standard numbers. Choosing custom keeps what the boxes
    // show, so a custom size always starts from the DVD size.
    if (!custom) {
        m_width->setText(CoverLayout::formatCm(CoverLayout::DvdWidth, QLocale()));
        m_height->setText(CoverLayout::formatCm(CoverLayout::DvdHeight, QLocale()));
    }
}

bool frmDVDCoverPrint::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn)
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            // After the click that brought the focus has placed the cursor.
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
    return QDialog::eventFilter(watched, event);
}

void frmDVDCoverPrint::reformat(QLineEdit* box) {
    if (const std::optional<double> v = CoverLayout::parseCm(box->text(), QLocale()))
        box->setText(CoverLayout::formatCm(*v, QLocale()));
}

void frmDVDCoverPrint::loadOther() {
    const QString path = askForCover(m_coverFolder);
    // An empty path means nothing was chosen, and the current picture stays.
    if (!path.isEmpty())
        setDVDCover(path);
}

// On false, the user has been told why and size is left as it was.
bool frmDVDCoverPrint::coverSize(QSizeF& size) {
    if (!m_custom->isChecked()) {
        size = QSizeF(CoverLayout::DvdWidth, CoverLayout::DvdHeight);
        return true;
    }
    const auto fail = [](const QString& text) {
        Prompter::current().message(text, Prompter::Icon::Information);
        return false;
    };
    // Blank boxes are checked first so they get their own message before the number checks.
    if (m_width->text().trimmed().isEmpty())
        return fail(QStringLiteral("Custom width must be specified"));
    if (m_height->text().trimmed().isEmpty())
        return fail(QStringLiteral("Custom height must be specified"));
    // A size of nothing or less draws no cover at all.
    const std::optional<double> width = CoverLayout::parseCm(m_width->text(), QLocale());
    if (!width || *width <= 0)
        return fail(QStringLiteral("Custom width must be numeric"));
    const std::optional<double> height = CoverLayout::parseCm(m_height->text(), QLocale());
    if (!height || *height <= 0)
        return fail(QStringLiteral("Custom height must be numeric"));
    size = QSizeF(*width, *height);
    return true;
}

void frmDVDCoverPrint::printCover() {
    QSizeF cover;
    if (!coverSize(cover))
        return;
    // A printer is made anew for each print and freed when this method returns.
    const std::unique_ptr<QPrinter> printer = defaultPrinter();
    if (!printer) {
        Prompter::current().message(QStringLiteral("Printer error. Make sure you have a default printer."),
                                    Prompter::Icon::Warning);
        return;
    }
    // Warnings only inform: printing goes on after each one is shown.
    for (const QString& w : CoverLayout::warnings(CoverLayout::portraitPage(*printer), cover, QLocale()))
        Prompter::current().message(w, Prompter::Icon::Information);
    // A failed print gets the same message as a missing printer.
    if (!CoverLayout::print(*printer, m_picture, cover)) {
        Prompter::current().message(QStringLiteral("Printer error. Make sure you have a default printer."),
                                    Prompter::Icon::Warning);
        return;
    }
    Prompter::current().message(QStringLiteral("Sent to printer!"));
}

} // namespace kestrova
