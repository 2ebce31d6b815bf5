#pragma once

#include <QByteArray>
#include <QDialog>
#include <QImage>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kestrova {

// "ZEMAb Thumbnail Generator": turns a front cover into a thumbnail the service accepts (170 x 240,
// at most 25,000 bytes, the better JPEG quality first) and saves it where the user says. The output
// stays in memory until it is saved; nothing is written beside the cover.
class frmZEMAbThumbGenerator : public QDialog {
    Q_OBJECT
public:
    explicit frmZEMAbThumbGenerator(QWidget* parent = nullptr);

    void done(int result) override;

    // The output made from the last opened cover; empty when there is none.
    const QByteArray& output() const { return m_output; }

private:
    QPushButton* button(const char* name, const QString& caption, void (frmZEMAbThumbGenerator::*handler)());
    void openFile();
    void saveFile();
    void clear();
    void showPreview();
    void setStatus(const QString& text);

    QImage m_original, m_outputImage;
    QByteArray m_output;
    QString m_coverName;
    QLabel *m_preview, *m_status;
    QRadioButton *m_showOriginal, *m_showOutput;
    QLineEdit *m_originalSize, *m_outputSize;
    QPushButton* m_save;
};

} // namespace kestrova
