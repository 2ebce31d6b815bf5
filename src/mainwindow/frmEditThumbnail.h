#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrova {

// "Thumbnail Manager": the movie's local thumbnail, added from a file that keeps the thumbnail rules
// or removed. The movie's ZEMAb ID, checked numeric by the opener, names the file.
class frmEditThumbnail : public QDialog {
    Q_OBJECT
public:
    frmEditThumbnail(const QString& zemabId, QWidget* parent = nullptr);

signals:
    // The thumbnail file was added or removed.
    void thumbnailChanged();

private:
    void refresh();
    void addLocal();
    void deleteLocal();
    void download();

    QString m_id;
    QLineEdit* m_idBox = nullptr;
    QLabel* m_picture = nullptr;
    QLabel* m_note = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_download = nullptr;
    QLabel* m_status = nullptr;
};

} // namespace kestrova
