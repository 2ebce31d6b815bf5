#pragma once

#include <QDialog>
#include <QImage>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPrinter;
class QRadioButton;

namespace kestrova {

// Prints one cover picture at the size of a DVD case insert, or at a size of the user's, on a
// landscape page of the default printer.
class frmDVDCoverPrint : public QDialog {
    Q_OBJECT
public:
    // coverFolder: where "&Load" starts, the collection's default cover folder (empty for "Covers").
    explicit frmDVDCoverPrint(const QString& coverFolder = QString(), QWidget* parent = nullptr);
    ~frmDVDCoverPrint() override;

    // Loads the picture; false (after the error report) when it cannot be loaded.
    bool setDVDCover(const QString& path);
    QString DVDCover() const { return m_path; }

    // Where prints go; by default the system's default printer, nothing when there is none.
    using PrinterSource = std::function<std::unique_ptr<QPrinter>()>;
    static void setPrinterSource(PrinterSource source);

    // The file dialog of the menu entry and of "&Load": a JPEG or BMP picture; empty when cancelled.
    static QString askForCover(const QString& defaultCoverFolder);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sizeChosen();
    void reformat(QLineEdit* box);
    void loadOther();
    void printCover();
    // The cover size in centimetres; false after the message of the first fault.
    bool coverSize(QSizeF& size);

    QString m_coverFolder;
    QString m_path;
    QImage m_picture; // at full resolution, for printing
    QLabel* m_preview = nullptr;
    QRadioButton* m_dvd = nullptr;
    QRadioButton* m_custom = nullptr;
    QLineEdit* m_width = nullptr;
    QLineEdit* m_height = nullptr;
};

} // namespace kestrova
