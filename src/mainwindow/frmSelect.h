#pragma once

#include <QDialog>
#include <QList>
#include <functional>

class QTreeWidget;

namespace kestrova {

class Database;

// The select dialog of a movie's cast, subtitles or spoken languages: in add mode every name of the
// table with the movie's own pre-selected, in remove mode the movie's own. The caller's list changes
// only on OK, from chosen().
class frmSelect : public QDialog {
    Q_OBJECT
public:
    enum class Variant { Cast, Subtitles, SpokenLanguages };
    enum { Add = 1, Remove = 2 };
    struct Entry {
        qint32 id = 0;
        QString name;
    };

    frmSelect(Database& db, Variant variant, int typ, QList<Entry> current, std::function<void()> changed,
              QWidget* parent = nullptr);

    int Typ() const { return m_typ; }
    // The selected rows.
    QList<Entry> chosen() const;
    // Edit opened the lookup editor: names may have changed.
    bool lookupsEdited() const { return m_lookupsEdited; }
    // The lookup editor kind behind Edit.
    int editorKind() const;

private:
    void load();

    Database& m_db;
    Variant m_variant;
    int m_typ;
    QList<Entry> m_current;
    std::function<void()> m_changed;
    QTreeWidget* m_list = nullptr;
    bool m_lookupsEdited = false;
};

} // namespace kestrova
