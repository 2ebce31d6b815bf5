#pragma once

#include <QDialog>
#include <QList>

class QTreeWidget;

namespace kestrova {

class Database;
class Genres;

// The movie's genres: the enabled genres of the table, each with a check box. A disabled genre the
// movie already holds is listed too, so choosing others never drops it silently.
class frmGenre : public QDialog {
    Q_OBJECT
public:
    struct Entry {
        qint32 id = 0;
        QString name;
    };
    frmGenre(Database& db, const QString& movieName, const Genres& current, QWidget* parent = nullptr);
    QList<Entry> checked() const;

private:
    QTreeWidget* m_list;
};

} // namespace kestrova
