#pragma once

#include "online/MovieSend.h"

#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace kestrova {

class AdminThumbTab;

// "ZEMAb Administrator": the current movie beside the service's record of it with every deviation
// marked, the upload of the collection's data as a new movie or a change, and the movie's
// alternative titles ("Also Known As"). The service's record stays in memory.
class frmZEMASend : public QDialog {
    Q_OBJECT
public:
    struct Host {
        // The service gave the movie this ZEMAb ID (seven digits): store it with the movie.
        std::function<void(const QString& id)> idStored;
        // Opens the thumbnail manager of the movie (modal) and shows its thumbnail again.
        std::function<void()> editThumbnail;
    };

    // `local` holds the movie as the main window shows it.
    frmZEMASend(MovieSend::MovieData local, Host host, QWidget* parent = nullptr);

    // The checks of the main window before the dialog opens; the message that stops it, or empty.
    struct Opening {
        bool hasMovie = false, unsaved = false;
        QString year, originalTitle;
        QStringList creditNames;
    };
    static QString openingRefusal(const Opening& opening);

    // Shows the tab the setting names and, on "Data", looks the movie up a moment after showing.
    void start();

    void done(int result) override;

private:
    QWidget* buildDataTab();
    QWidget* buildAkaTab();
    QTreeWidget* list(const char* name, const QStringList& headers, const QList<int>& widths);
    QPushButton* button(const char* name, const QString& caption, void (frmZEMASend::*handler)());
    void tabChosen(int index);
    void setStatus(int line, const QString& text);
    void ShowLocal();
    void ShowUser();
    void fillOnline();
    bool ensureSession();
    void ZEMAbLookUp();
    void ZEMAbSearchByTitle();
    void CheckData();
    void ManageAction();
    void cmdUpload_Click();
    bool confirmAction(bool* addNew);
    void AKALookUp();
    void akaChosen(QTreeWidgetItem* item);
    void cmdAKAClear_Click();
    void cmdAKASave_Click();
    void cmdAKADelete_Click();
    void cmdManager_Click();

    MovieSend::MovieData m_local;
    std::optional<MovieSend::MovieData> m_online;
    MovieSend::Comparison m_comparison;
    Host m_host;
    bool m_closing = false, m_onlineShown = false, m_asked = false;
    QLabel *m_status1, *m_status2, *m_currentUser, *m_hint;
    QTabWidget* m_tabs;
    QTreeWidget *m_localData, *m_onlineData, *m_localCredits, *m_onlineCredits, *m_localCast, *m_onlineCast;
    QComboBox* m_action;
    QCheckBox* m_correct;
    QPushButton* m_upload;
    QLineEdit *m_akaTitle, *m_aka;
    QTreeWidget* m_akas;
    QComboBox* m_country;
    QPushButton *m_akaDelete, *m_akaSave;
    AdminThumbTab* m_thumbTab;
};

} // namespace kestrova
