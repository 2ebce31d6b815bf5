#pragma once

#include "online/CollectionList.h"

#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace kestrova {

class Database;

// "Upload movie collection to ZEMAb": publishes the list of the movies known online, by their ids
// or with the user's own titles, sorted by the service or as the local list shows them.
class frmZEMAbUploadCollection : public QDialog {
    Q_OBJECT
public:
    // The movie numbers of the shown list, in its order.
    using ListedMovies = std::function<QList<qint32>()>;

    frmZEMAbUploadCollection(Database& db, ListedMovies listed, QWidget* parent = nullptr);

    void UploadCollection();
    // The user's page on the service, in the browser.
    static void ViewCollection();
    // The menu's delete, after asking.
    static void DeleteCollection();

private:
    void buildControls();
    void fromSettings();
    void onTitledChosen(bool titled);
    void store();
    CollectionList::Options options() const;
    // The items to send, after the questions; nothing when there is nothing to send.
    std::optional<CollectionList::Built> build();
    bool supporterMayUpload();
    void send(const CollectionList::Built& built);

    Database& m_db;
    ListedMovies m_listed;
    bool m_loading = false;
    QRadioButton* m_byId = nullptr;
    QRadioButton* m_titled = nullptr;
    QRadioButton* m_sortOnline = nullptr;
    QRadioButton* m_sortLocal = nullptr;
    QCheckBox* m_check[3] = {};
    QLabel* m_status = nullptr;
};

} // namespace kestrova
