#pragma once

#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrova {

class ThumbGrid;

// The administrator's "Thumbnail" tab: the movie's local thumbnail beside the service's images of it,
// a place chosen without leaving gaps, and the upload of the local thumbnail there with its two small
// versions.
class AdminThumbTab : public QWidget {
    Q_OBJECT
public:
    struct Host {
        std::function<void(const QString&)> status;
        // Opens the thumbnail manager of the shown movie (modal).
        std::function<void()> editLocal;
        // A failure of the comparison ends the administrator.
        std::function<void()> closeDialog;
    };

    AdminThumbTab(const QString& title, const QString& zemabId, Host host, QWidget* parent = nullptr);

    // Choosing the tab: the boxes filled and the local thumbnail shown.
    void activate();
    // The place chosen; "I" to add a new image there, "U" to replace one.
    int chosenIndex() const { return m_index; }
    QChar mode() const { return m_mode; }

private:
    QLineEdit* box(const char* name);
    QPushButton* button(const char* name, const QString& caption, void (AdminThumbTab::*handler)());
    void showLocal();
    void compare();
    bool compareAnswer(const QByteArray& answer);
    void cellClicked(int cell);
    void chooseIndex(int index);
    void upload();
    void editLocal();
    void setStatus(const QString& text);
    bool filled(int index) const;

    QString m_title, m_id, m_local;
    Host m_host;
    int m_index = 0;
    QChar m_mode = u'I';
    QLineEdit *m_titleBox, *m_idBox, *m_fileBox, *m_localSize, *m_onlineSize;
    QLabel *m_localPicture, *m_large;
    ThumbGrid* m_grid;
    QPushButton *m_compare, *m_upload;
    QCheckBox* m_confirm;
};

} // namespace kestrova
