#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

namespace kestrova {

class ThumbGrid;

// "Thumbnail preview": every image the service holds for a movie in a 2 x 6 grid, one of them large;
// the chosen one becomes the movie's thumbnail. Only supporters see them all; others get the first.
class frmZEMAbThumbPreview : public QDialog {
    Q_OBJECT
public:
    // thumbnailStored: the movie's thumbnail file was written.
    frmZEMAbThumbPreview(const QString& zemabId, int totalAntal,
                         std::function<void(const QString& file)> thumbnailStored, QWidget* parent = nullptr);

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void load();
    bool downloadAll(const QList<int>& indexes);
    void cellChosen(int cell);
    void selectImage();
    void setStatus(const QString& text);

    QString m_id;
    int m_total;
    std::function<void(const QString&)> m_stored;
    bool m_busy = false;
    ThumbGrid* m_grid;
    QLabel *m_large, *m_status;
    QPushButton *m_select, *m_cancel;
};

} // namespace kestrova
