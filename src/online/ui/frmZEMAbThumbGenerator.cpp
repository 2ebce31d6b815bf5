/*
 * Loads a front-cover picture, turns it into an in-memory JPEG thumbnail through
 * Pictures::thumbnailJpeg, previews either the original or the output scaled into a fixed box, and
 * writes the output to a file the user names. openFile fills m_original, m_output, m_outputImage
 * and the two size fields. saveFile writes m_output through AtomicFile and then calls clear().
 * clear() empties everything and disables Save and both preview buttons, which only a successful
 * conversion enables again. The preview choice and the last open and save folders persist in the
 * "Settings" section; the preview choice is written in done().
 */
#include "online/ui/frmZEMAbThumbGenerator.h"

#include "mainwindow/Pictures.h"
#include "online/ui/ReportedButton.h"
#include "store/AtomicFile.h"
#include "store/Felrapport.h"
#include "store/KestrovaError.h"
#include "store/Paths.h"
#include "store/Prompter.h"
#include "store/Settings.h"

#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kestrova {

namespace {

// Every key this dialog reads or writes lives in this section.
const QString kSection = QStringLiteral("Settings");
// The preview area: 2490 x 3540 twips.
const QSize kPreview(166, 236);

// Passes the Latin-1 key and the fallback to Settings::read, so callers need only a literal key.
QString setting(const char* key, const QString& fallback) {
    return Settings::read(kSection, QString::fromLatin1(key), fallback);
}

} // namespace

frmZEMAbThumbGenerator::frmZEMAbThumbGenerator(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmZEMAbThumbGenerator"));
    setWindowTitle(QStringLiteral("ZEMAb Thumbnail Generator"));
    m_preview = new QLabel;
    m_preview->setObjectName(QStringLiteral("imgPreview"));
    // The label is 4 px wider and taller than the preview area, leaving 2 px on each side for the
    // sunken panel frame.
    m_preview->setFixedSize(kPreview + QSize(4, 4));
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Only a stored "0" selects Original; any other value, or none at all, selects Output. The
    // choice is made before the toggled handlers are connected, so it does not trigger a preview
    // here.
    m_showOriginal = new QRadioButton(QStringLiteral("Original"));
    m_showOriginal->setObjectName(QStringLiteral("optShow_0"));
    m_showOutput = new QRadioButton(QStringLiteral("Output"));
    m_showOutput->setObjectName(QStringLiteral("optShow_1"));
    (setting("ThumbnailGeneratorShow", QStringLiteral("1")) == QLatin1String("0") ? m_showOriginal
                                                                                  : m_showOutput)
        ->setChecked(true);
    m_originalSize = new QLineEdit;
    m_originalSize->setObjectName(QStringLiteral("txtOriginalSize"));
    m_outputSize = new QLineEdit;
    m_outputSize->setObjectName(QStringLiteral("txtOutputSize"));
    // Display only: openFile fills these with byte counts, and clear() empties them.
    for (QLineEdit* e : {m_originalSize, m_outputSize})
        e->setReadOnly(true);
    auto* view = new QGroupBox(QStringLiteral("Preview"));
    auto* viewBox = new QHBoxLayout(view);
    viewBox->addWidget(m_showOriginal);
    viewBox->addWidget(m_showOutput);
    auto* sizes = new QFormLayout;
    sizes->addRow(QStringLiteral("Original size (bytes)"), m_originalSize);
    sizes->addRow(QStringLiteral("Output size (bytes)"), m_outputSize);
    auto* controls = new QVBoxLayout;
    // Each button's click runs its handler through reportedButton under this form's report name.
    controls->addWidget(button("cmdOpen", QStringLiteral("Open file"), &frmZEMAbThumbGenerator::openFile));
    m_save = button("cmdSave", QStringLiteral("Save file"), &frmZEMAbThumbGenerator::saveFile);
    controls->addWidget(m_save);
    controls->addWidget(button("cmdClear", QStringLiteral("Clear"), &frmZEMAbThumbGenerator::clear));
    controls->addWidget(view);
    controls->addLayout(sizes);
    controls->addStretch();
    auto* exit = new QPushButton(QStringLiteral("Exit"));
    exit->setObjectName(QStringLiteral("cmdExit"));
    exit->setAutoDefault(false);
    // reject() ends in the overridden done(), so Exit also saves the preview choice.
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    controls->addWidget(exit);
    auto* top = new QHBoxLayout;
    top->addWidget(m_preview, 0, Qt::AlignTop);
    top->addLayout(controls);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_status->setFrameShape(QFrame::StyledPanel);
    auto* root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addWidget(m_status);
    // Switching the choice emits toggled on both buttons, one going off and one going on, so
    // showPreview runs twice. That is harmless because it only reads the current state.
    for (QRadioButton* r : {m_showOriginal, m_showOutput})
        connectReported(r, &QRadioButton::toggled, this,
                        QStringLiteral("frmZEMAbThumbGenerator_optShow_Click"), [this] { showPreview(); });
    // Runs after every widget exists, because clear() touches m_save and both radio buttons. The
    // dialog therefore starts empty, with Save and the preview buttons disabled.
    clear();
}

QPushButton* frmZEMAbThumbGenerator::button(const char* name, const QString& caption,
                                            void (frmZEMAbThumbGenerator::*handler)()) {
    return reportedButton(this, QStringLiteral("frmZEMAbThumbGenerator"), name, caption, handler);
}

void frmZEMAbThumbGenerator::setStatus(const QString& text) {
    m_status->setText(text);
}

// The picker starts in the folder of the last opened cover, or in the program folder if there is
// none.
void frmZEMAbThumbGenerator::openFile() {
    const QString file =
        Prompter::current().openFile(QStringLiteral("Select front cover image"),
                                     setting("ThumbnailGeneratorOpenPath", Paths::programFolder()),
                                     {QStringLiteral("Front covers (*.jpg *.bmp)")});
    // An empty name means the user cancelled.
    if (file.isEmpty())
        return;
    QString error;
    const QImage cover = Pictures::load(file, {}, &error);
    // A picture that cannot be read leaves the previously loaded cover and its output untouched,
    // because clear() has not run yet.
    if (cover.isNull()) {
        Prompter::current().message(QStringLiteral("The file is not a picture that can be read: ") + error,
                                    Prompter::Icon::Warning);
        return;
    }
    // Clearing first makes sure a failed conversion cannot leave the output of an earlier cover
    // behind.
    clear();
    m_original = cover;
    // The complete base name keeps every dot except the last, so "cover.front.jpg" becomes
    // "cover.front". saveFile uses this as the default name.
    m_coverName = QFileInfo(file).completeBaseName();
    m_originalSize->setText(QString::number(QFileInfo(file).size()));
    // An empty result means the conversion failed. m_outputImage then stays null, and the output
    // size field stays blank.
    m_output = Pictures::thumbnailJpeg(cover);
    if (m_output.isEmpty())
        Prompter::current().message(QStringLiteral("Error while converting. Contact QEL Software"),
                                    Prompter::Icon::Warning);
    else
        m_outputImage = QImage::fromData(m_output, "JPG");
    m_outputSize->setText(m_output.isEmpty() ? QString() : QString::number(m_output.size()));
    showPreview();
    setStatus(QStringLiteral("Opened image: ") + QFileInfo(file).fileName());
    Settings::save(kSection, QStringLiteral("ThumbnailGeneratorOpenPath"), QFileInfo(file).absolutePath());
    // If the conversion failed, Save and the preview buttons stay disabled. If Output was the
    // checked choice, the preview also stays blank.
    const bool made = !m_output.isEmpty();
    for (QWidget* w : std::initializer_list<QWidget*>{m_save, m_showOriginal, m_showOutput})
        w->setEnabled(made);
}

void frmZEMAbThumbGenerator::saveFile() {
    if (m_output.isEmpty())
        return;
    // The save dialog starts in the last save folder, else the last open folder, else the program
    // folder.
    const QString openPath = setting("ThumbnailGeneratorOpenPath", Paths::programFolder());
    const QString file = Prompter::current().saveFile(
        QStringLiteral("Save thumbnail image as"), setting("ThumbnailGeneratorSavePath", openPath),
        m_coverName + QStringLiteral(".jpg"), {QStringLiteral("Thumbnail images (*.jpg)")});
    if (file.isEmpty())
        return;
    // A failed write leaves whatever was at that name as it was.
    AtomicFile::writeWith(file, [&](const QString& temp) {
        QFile f(temp);
        // Comparing the byte count makes a short write count as a failure, just like a failed
        // open.
        if (!f.open(QIODevice::WriteOnly) || f.write(m_output) != m_output.size())
            throw KestrovaError(75, QStringLiteral("The thumbnail could not be written."), file);
    });
    // This runs only after writeWith returns. Resetting afterwards discards the output, so Save
    // stays disabled until another cover is opened.
    Settings::save(kSection, QStringLiteral("ThumbnailGeneratorSavePath"), QFileInfo(file).absolutePath());
    clear();
    setStatus(QStringLiteral("Saved thumbnail: ") + QFileInfo(file).fileName());
}

// Leaves the preview choice and the status text as they are.
void frmZEMAbThumbGenerator::clear() {
    m_original = QImage();
    m_outputImage = QImage();
    m_output.clear();
    m_coverName.clear();
    m_preview->clear();
    m_originalSize->clear();
    m_outputSize->clear();
    for (QWidget* w : std::initializer_list<QWidget*>{m_save, m_showOriginal, m_showOutput})
        w->setEnabled(false);
}

void frmZEMAbThumbGenerator::showPreview() {
    // A null image, from nothing being loaded or a failed conversion, blanks the label.
    const QImage& shown = m_showOutput->isChecked() ? m_outputImage : m_original;
    if (shown.isNull()) {
        m_preview->clear();
        return;
    }
    // The image is fitted inside 166 x 236 keeping its proportions. For example, a 1000 x 1500
    // cover is limited by height (236/1500 is smaller than 166/1000) and comes out at about 157 x
    // 236.
    m_preview->setPixmap(
        QPixmap::fromImage(shown.scaled(kPreview, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// Runs on accept and reject alike, storing "1" for Output and "0" for Original.
void frmZEMAbThumbGenerator::done(int result) {
    Settings::save(kSection, QStringLiteral("ThumbnailGeneratorShow"),
                   m_showOutput->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    QDialog::done(result);
}

} // namespace kestrova
