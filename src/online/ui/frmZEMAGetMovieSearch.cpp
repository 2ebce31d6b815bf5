// The downloader's searches and hit list.
#include "online/ui/frmZEMAGetMovie.h"

#include "mainwindow/WebPages.h"
#include "online/OnlineAccount.h"
#include "online/Protocol.h"
#include "online/ServiceRequest.h"
#include "store/Prompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTreeWidget>

namespace kestrova {

namespace {

// The CRLF pair is replaced first, so it becomes one space rather than two.
QString oneLine(QString s) {
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return s;
}

// Orders hit rows by the tree's sort column. When both cells parse as numbers they compare
// numerically, so "10" sorts after "9". Numbers come before empty or text cells, and text compares
// locale-aware.
class HitRow : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override {
        // A row that is not yet in a tree sorts by column 0.
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        bool a = false, b = false;
        const double x = text(column).toDouble(&a), y = other.text(column).toDouble(&b);
        if (a && b)
            return x < y;
        if (a != b)
            return a; // numbers before empty and text cells
        return text(column).localeAwareCompare(other.text(column)) < 0;
    }
};

} // namespace

// Returns true when the failure is fully handled. On an upgrade, it offers the product page and
// closes the dialog. On a wrong login, it shows a status. false means the caller must report the
// error itself.
bool frmZEMAGetMovie::handleLoginFailure(const SessionCall::Result& call) {
    if (call.upgradeNeeded) {
        const auto answer = Prompter::current().ask(
            QStringLiteral("Continued use of ZEMAb Web Services requires the latest version of Kestrova\r\n"
                           "Do you want to visit the Kestrova Download page?"),
            Prompter::defaultTitle(), Prompter::Buttons::YesNo, Prompter::Icon::Information);
        if (answer == Prompter::Answer::Yes)
            WebPages::open(WebPages::productSite());
        // The flag is set before reject so code still on the stack sees that the dialog is closing
        // and stops.
        m_closing = true;
        reject();
        return true;
    }
    if (call.incorrectLogin) {
        setStatus(QStringLiteral("ZEMAb: Incorrect login"));
        return true;
    }
    return false;
}

// Opens a session when none is open: three tries, then the dialog closes.
bool frmZEMAGetMovie::ensureSession() {
    // An open session ID skips the login. A second try shows "Connecting…", a third try shows
    // "Could not connect… Retrying".
    if (!OnlineSession::SessionID.isEmpty())
        return true;
    const QString texts[] = {QStringLiteral("Connecting to ZEMAb..."),
                             QStringLiteral("Could not connect to ZEMAb. Retrying... ")};
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0)
            setStatus(texts[attempt - 1]);
        const OnlineAccount::Login login = OnlineAccount::ZEMAbLogin(true);
        if (login.ok)
            return true;
        SessionCall::Result call;
        call.upgradeNeeded = login.upgradeNeeded;
        call.incorrectLogin = login.incorrect;
        // An upgrade demand or a wrong login ends the attempts here.
        if (handleLoginFailure(call))
            return false;
        // An unconfigured service address is reported once and ends the attempts without closing
        // the dialog.
        if (login.error == ServiceAddress::notConfiguredMessage()) {
            Prompter::current().message(login.error);
            return false;
        }
    }
    Prompter::current().message(QStringLiteral("Could not connect to ZEMAb. Please try again later."));
    m_closing = true;
    reject();
    return false;
}

// Clears the previous results. It then checks that the box needed for a UPC or title search is
// filled; ID searches are checked in idForSearch. The service is searched first. IMDb is searched
// only for titles, and only while the dialog stays open.
void frmZEMAGetMovie::cmdSearch_Click() {
    m_hits->clear();
    m_akas->clear();
    m_status->clear();
    m_imdbStatus->clear();
    m_add->setEnabled(false);
    if (m_kind == Kind::Upc && m_upc->text().trimmed().isEmpty()) {
        Prompter::current().message(QStringLiteral("You must enter an UPC-code to search for"));
        m_upc->setFocus();
        return;
    }
    if (m_kind == Kind::Title && m_title->text().trimmed().isEmpty()) {
        Prompter::current().message(QStringLiteral("You must enter a movie title to search for"));
        m_title->setFocus();
        return;
    }
    setBusy(true);
    // After a close the busy state is left alone.
    const auto restore = qScopeGuard([this] {
        if (!m_closing)
            setBusy(false);
    });
    if (m_searchZEMAb->isChecked())
        FindMovieInZEMAb();
    if (!m_closing && m_kind == Kind::Title && m_searchIMDb->isChecked())
        FindMovieInIMDb();
}

// The ID is normalised with sevenDigits and written back into the box, so the box shows the ID
// that was searched.
bool frmZEMAGetMovie::idForSearch(QString* id) {
    *id = m_id->text().trimmed();
    if (id->isEmpty()) {
        Prompter::current().message(QStringLiteral("You must enter a ZEMAb ID"));
        return false;
    }
    if (!MovieImport::isOnlineId(*id)) {
        Prompter::current().message(QStringLiteral("ZEMAb ID must be numeric"));
        m_id->setFocus();
        return false;
    }
    *id = MovieImport::sevenDigits(*id);
    m_id->setText(*id);
    return true;
}

// The m_closing check is needed because ensureSession may already have rejected the dialog.
void frmZEMAGetMovie::FindMovieInZEMAb() {
    if (!ensureSession() || m_closing)
        return;
    // Clears the current row so no hit from an earlier list stays chosen.
    m_hits->setCurrentItem(nullptr);
    const bool exact = m_exact->isChecked();
    QString value;
    switch (m_kind) {
    case Kind::Upc:
        value = m_upc->text().trimmed();
        break;
    case Kind::Title:
        value = m_title->text().trimmed();
        break;
    case Kind::Name:
        value = m_name->text().trimmed();
        break;
    case Kind::Id:
        if (!idForSearch(&value))
            return;
        break;
    }
    setStatus(MovieSearch::searchingText(m_kind, value));
    const MovieSearch::Outcome out = MovieSearch::search(m_kind, value, exact, [this] {
        setStatus(QStringLiteral("You've been logged out. Reconnecting to ZEMAb..."));
        return !m_closing;
    });
    if (!out.error.isEmpty()) {
        if (handleLoginFailure(out.call))
            return;
        Prompter::current().message(out.error, Prompter::Icon::Warning);
        // UPC errors are shown as sent. All other errors are flattened to one line.
        setStatus(QStringLiteral("ZEMAb Error: ") + (m_kind == Kind::Upc ? out.error : oneLine(out.error)));
        return;
    }
    // A non-empty marker means the answer has no hit list, and the status explains why.
    if (!out.answer.marker.isEmpty()) {
        setStatus(MovieSearch::markerStatus(m_kind, out.answer.marker, exact, m_title->text(), value));
        return;
    }
    // Kept so hitChosen can list the alternative titles of whichever hit is picked.
    m_answer = out.answer;
    const int added = LoadLvwWithMovies(out.answer);
    setStatus(MovieSearch::countText(added));
    const bool autoAdd =
        (m_kind == Kind::Upc && m_autoUpc->isChecked()) || (m_kind == Kind::Id && m_autoId->isChecked());
    // Auto-add needs exactly one new row and a list holding only that row. Clicking Add runs
    // cmdAdd_Click as if the user had pressed it.
    if (added == 1 && m_hits->topLevelItemCount() == 1 && autoAdd) {
        m_hits->setCurrentItem(m_hits->topLevelItem(0));
        hitChosen(m_hits->topLevelItem(0));
        m_add->setEnabled(true);
        m_add->click();
    }
}

// Skips hits whose ID is already in the Id column, including repeats within this answer. Two or
// more thumbnails get a folder icon and one gets a file icon. A numeric count of 0 or less empties
// the Images cell; non-numeric text stays. Returns the number of rows added.
int frmZEMAGetMovie::LoadLvwWithMovies(const MovieAnswer::Search& answer) {
    int added = 0;
    const QIcon one = style()->standardIcon(QStyle::SP_FileIcon);
    const QIcon many = style()->standardIcon(QStyle::SP_DirIcon);
    for (const MovieAnswer::Hit& hit : answer.hits) {
        if (!m_hits->findItems(hit.id, Qt::MatchExactly, Id).isEmpty())
            continue;
        auto* row = new HitRow;
        bool number = false;
        const int thumbs = hit.thumbs.toInt(&number);
        QString images = hit.thumbs;
        if (number && thumbs >= 2)
            row->setIcon(Title, many);
        else if (number && thumbs == 1)
            row->setIcon(Title, one);
        else if (number)
            images.clear();
        const QString cells[ColumnCount] = {hit.title, hit.year,        hit.upcs, QStringLiteral("ZEMAb"),
                                            images,    hit.collections, hit.id,   hit.imdb,
                                            hit.aka,   hit.director,    hit.genre};
        for (int c = 0; c < ColumnCount; ++c)
            row->setText(c, cells[c]);
        row->setData(Title, Qt::UserRole, hit.id);
        m_hits->addTopLevelItem(row);
        ++added;
    }
    m_hits->sortItems(m_sortColumn, m_sortOrder);
    return added;
}

// Clicking the sorted column while it is ascending turns it descending; every other click sorts
// ascending. For Year that gives ascending, then descending, then ascending again.
void frmZEMAGetMovie::sortBy(int column) {
    m_sortOrder = column == m_sortColumn && m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                              : Qt::AscendingOrder;
    m_sortColumn = column;
    m_hits->sortItems(column, m_sortOrder);
}

// Both title boxes take the hit's title until an alternative title is picked. The image list is
// refilled from the Images count, using 1 when the cell is not a number.
void frmZEMAGetMovie::hitChosen(QTreeWidgetItem* item) {
    if (!item)
        return;
    m_add->setEnabled(true);
    m_akas->clear();
    m_movieTitle->setText(item->text(Title));
    m_originalTitle->setText(item->text(Title));
    if (m_imageOptions[0]->isChecked()) {
        bool number = false;
        const int n = item->text(Images).toInt(&number);
        refillImages(number ? n : 1);
    }
    const QString id = item->text(Id);
    QStringList listed;
    // Only aka entries of this hit's ID are listed, without empty or repeated names.
    for (const auto& [movie, name] : m_answer.akas) {
        if (movie != id || name.isEmpty() || listed.contains(name))
            continue;
        listed.append(name);
        m_akas->addTopLevelItem(new QTreeWidgetItem(QStringList{name}));
    }
    m_akas->clearSelection();
}

// The picked alternative title becomes the movie title, and the hit's own title becomes the
// original title. With no hit or no aka, both boxes are cleared.
void frmZEMAGetMovie::akaChosen(QTreeWidgetItem* item) {
    QTreeWidgetItem* hit = m_hits->currentItem();
    if (!hit || !item) {
        m_movieTitle->clear();
        m_originalTitle->clear();
        return;
    }
    m_movieTitle->setText(item->text(0));
    m_originalTitle->setText(hit->text(Title));
}

void frmZEMAGetMovie::cmdClear_Click() {
    for (QLineEdit* e : {m_title, m_upc, m_name, m_id})
        e->clear();
    m_status->clear();
    m_imdbStatus->clear();
    m_hits->clear();
    m_akas->clear();
    m_add->setEnabled(false);
    // Only under the first image option does the image list shrink back to one entry.
    if (m_imageOptions[0]->isChecked())
        refillImages(1);
    m_title->setFocus();
}

} // namespace kestrova
