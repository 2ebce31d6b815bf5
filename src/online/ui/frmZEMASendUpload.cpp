// The administrator's upload and its "Also Known As" tab.
#include "online/ui/frmZEMASend.h"

#include "online/MovieSearch.h"
#include "online/OnlineAccount.h"
#include "online/Protocol.h"
#include "store/Prompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kestrova {

namespace {

using Answer = Prompter::Answer;

// Shows a question through the current Prompter with its default title and a question icon; every
// caller treats any answer other than Yes as a refusal.
Answer ask(const QString& text, Prompter::Buttons buttons = Prompter::Buttons::YesNo) {
    return Prompter::current().ask(text, Prompter::defaultTitle(), buttons, Prompter::Icon::Question);
}

// Shown by the upload, AKA lookup, AKA save and AKA delete actions when OnlineAccount::userCode()
// is empty, before anything is sent to the service.
const QString kNoUser = QStringLiteral(
    "User ID can not be found. Please use the ZEMAb User Manager to add your login information.");

} // namespace

// Checks the action chosen in the combo and sets *addNew; returns false when the user declines or
// when the text is neither "Modify movie with…" with an online record loaded nor exactly "Add new
// movie". The modify warning appears only when all of these hold: more than four deviations (5
// does, 4 does not), a non-empty online ID, equal titles, a trimmed local year that differs from
// the online year, and an online year other than "0".
bool frmZEMASend::confirmAction(bool* addNew) {
    const QString action = m_action->currentText();
    *addNew = false;
    if (action.startsWith(QLatin1String("Modify movie with")) && m_online) {
        if (m_comparison.count > 4 && !m_online->zemabId.isEmpty() && m_local.title == m_online->title &&
            m_local.year.trimmed() != m_online->year && m_online->year != QLatin1String("0") &&
            ask(QStringLiteral(
                    "WARNING!\r\n\r\nThe movie you're updating has many deviations and a different year."
                    "\r\nIf this is a remake or a different movie with the same name, make sure you "
                    "select 'Add new movie', and not 'Modify movie...'.\r\n\r\nDo you want to continue "
                    "modifying the movie with ZEMAb ID ") +
                m_online->zemabId + QStringLiteral(" ?")) != Answer::Yes)
            return false;
    } else if (action == QLatin1String("Add new movie")) {
        // The add path always asks, showing the title and trimmed year, e.g. "add the movie
        // 'Alien' (1979) to ZEMAb"; only Yes lets *addNew become true.
        if (ask(QStringLiteral("You are about to add the movie '") + m_local.title + QStringLiteral("' (") +
                m_local.year.trimmed() +
                QStringLiteral(
                    ") to ZEMAb.\r\n\r\nBefore you continue, please verify again the two most important "
                    "details:\r\n1) Make sure the movie title is spelled correctly.\r\n2) Make sure the "
                    "year is correct.\r\n\r\nDo you want to continue adding the movie to ZEMAb?")) !=
            Answer::Yes)
            return false;
        *addNew = true;
    } else {
        // Any other combo text, including "Modify movie with…" when no online record is loaded,
        // leads to no upload.
        return false;
    }
    return true;
}

// Runs a chain of guards in order: identical data, MovieSend::refusal's message, a missing user
// code, then confirmAction. On success, a new ID goes to the host only if the local movie had
// none, the cached last online movie is reset, and the dialog closes. On failure the dialog stays
// open.
void frmZEMASend::cmdUpload_Click() {
    Prompter& p = Prompter::current();
    if (!m_comparison.deviates)
        return p.message(QStringLiteral("Local data and online data is identical."));
    if (const QString refused = MovieSend::refusal(m_local); !refused.isEmpty())
        return p.message(refused);
    if (OnlineAccount::userCode().isEmpty())
        return p.message(kNoUser);
    bool addNew = false;
    if (!confirmAction(&addNew))
        return;
    bool eraseUpcs = false;
    // This is the rename case: the local and online IDs are equal and non-empty, and the local
    // title is non-empty and differs from the online title.
    if (m_online && !m_local.zemabId.isEmpty() && m_online->zemabId == m_local.zemabId &&
        !m_local.title.isEmpty() && m_online->title != m_local.title) {
        const Answer keep =
            ask(QStringLiteral("You're changing the name of the movie with ID ") + m_local.zemabId +
                    QStringLiteral(".\r\nDo you want to KEEP any UPC-codes assigned to this movie?"),
                Prompter::Buttons::YesNoCancel);
        if (keep == Answer::Cancel)
            return;
        // Yes keeps the UPC codes and No erases them; a YesNoCancel prompt is used so Cancel can
        // stop the upload completely.
        eraseUpcs = keep == Answer::No;
    }
    // The wait cursor and the disabled dialog block input while the upload call runs; both are
    // restored before any message appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setEnabled(false);
    // The local ID wins; otherwise the online record's ID is used, or an empty string when neither
    // exists.
    const QString onlineId =
        !m_local.zemabId.isEmpty() ? m_local.zemabId : (m_online ? m_online->zemabId : QString());
    const MovieSend::Sent sent = MovieSend::upload(m_local, onlineId, addNew, eraseUpcs);
    setEnabled(true);
    QApplication::restoreOverrideCursor();
    if (!sent.ok) {
        // The dialog and its data stay, so the user can try again.
        p.message(sent.timedOut ? OnlineTransport::timedOutMessage() : sent.error, Prompter::Icon::Warning);
        return;
    }
    // A movie that already has a local ID never has it replaced here.
    if (!sent.newId.isEmpty() && m_local.zemabId.isEmpty() && m_host.idStored)
        m_host.idStored(sent.newId);
    // Drops the cached last online movie, which no longer matches what was just uploaded.
    MovieSearch::LastOnline::movie.reset();
    p.message(QStringLiteral("Local movie data has been uploaded to ZEMAb."));
    accept();
}

// The list keeps each AKA's service ID as UserRole data in column 0 and the country ID in a hidden
// third column. Editing the text or picking a country enables Save. Clicking a row loads it into
// the editors.
QWidget* frmZEMASend::buildAkaTab() {
    m_akaTitle = new QLineEdit;
    m_akaTitle->setObjectName(QStringLiteral("txtAKAMovieTitle"));
    m_akaTitle->setReadOnly(true);
    m_akas = list("lvwAKA",
                  {QStringLiteral("Alternative titles"), QStringLiteral("Country"), QStringLiteral("CID")},
                  {9300, 1800});
    // The hidden CID column is read back by akaChosen to select the country.
    m_akas->setColumnHidden(2, true);
    m_akas->header()->setStretchLastSection(false);
    m_akas->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    connect(m_akas, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { akaChosen(item); });
    m_aka = new QLineEdit;
    m_aka->setObjectName(QStringLiteral("txtAKA"));
    m_country = new QComboBox;
    m_country->setObjectName(QStringLiteral("cboCountry"));
    // Index 0 is a blank entry with data 0, meaning no country. Each entry of Protocol::kCountries
    // follows with data equal to its index plus 1, so the first country has data 1.
    m_country->addItem(QStringLiteral(" "), 0);
    for (size_t i = 0; i < Protocol::kCountries.size(); ++i)
        m_country->addItem(QString::fromUtf8(Protocol::kCountries[i]), int(i + 1));
    connect(m_aka, &QLineEdit::textEdited, this, [this] { m_akaSave->setEnabled(true); });
    connect(m_country, &QComboBox::activated, this, [this] { m_akaSave->setEnabled(true); });
    QPushButton* clear = button("cmdAKAClear", QStringLiteral("Clear"), &frmZEMASend::cmdAKAClear_Click);
    m_akaDelete = button("cmdAKADelete", QStringLiteral("Delete"), &frmZEMASend::cmdAKADelete_Click);
    m_akaSave = button("cmdAKASave", QStringLiteral("Save"), &frmZEMASend::cmdAKASave_Click);
    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Movie title")), 0, 0);
    form->addWidget(m_akaTitle, 0, 1, 1, 4);
    form->addWidget(m_akas, 1, 0, 1, 5);
    form->addWidget(new QLabel(QStringLiteral("Movie also known as")), 2, 0);
    form->addWidget(m_aka, 2, 1);
    form->addWidget(new QLabel(QStringLiteral("Country")), 2, 2);
    form->addWidget(m_country, 2, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {clear, m_akaDelete, m_akaSave})
        buttons->addWidget(b);
    form->addLayout(buttons, 3, 0, 1, 5);
    form->setColumnStretch(1, 2);
    form->setColumnStretch(3, 1);
    auto* tab = new QWidget;
    tab->setLayout(form);
    return tab;
}

void frmZEMASend::AKALookUp() {
    // Cleared first, so a failed or empty lookup leaves no stale rows.
    m_akas->clear();
    if (m_local.zemabId.isEmpty())
        return Prompter::current().message(
            QStringLiteral("Local ZEMAb ID is missing. AKA-data can not be fetched."));
    if (OnlineAccount::userCode().isEmpty())
        return Prompter::current().message(kNoUser);
    setStatus(2, QStringLiteral("Searching for alternative movie titles..."));
    const MovieSend::Akas found = MovieSend::akas(m_local.zemabId);
    if (!found.ok) {
        Prompter::current().message(found.error, Prompter::Icon::Warning);
        setStatus(2, QStringLiteral("ZEMAb Error: ") +
                         QString(found.error).replace(QLatin1String("\r\n"), QLatin1String(" ")));
        return;
    }
    if (found.notFound) {
        setStatus(2, QStringLiteral("No alternative movie titles could be found"));
        return;
    }
    for (const MovieSend::Aka& a : found.items) {
        auto* row = new QTreeWidgetItem(QStringList{a.name, a.countryName, QString::number(a.countryId)});
        // The AKA's service ID is stored here and read back by save and delete.
        row->setData(0, Qt::UserRole, a.id);
        m_akas->addTopLevelItem(row);
    }
    setStatus(2, QString());
    m_akas->clearSelection();
}

// Delete becomes available and Save stays off until the text or the country is changed.
void frmZEMASend::akaChosen(QTreeWidgetItem* item) {
    if (!item)
        return;
    m_aka->setText(item->text(0));
    // findData returns -1 for an ID not in the combo; std::max turns that into the blank entry at
    // index 0.
    m_country->setCurrentIndex(std::max(0, m_country->findData(item->text(2).toInt())));
    m_akaDelete->setEnabled(true);
    m_akaSave->setEnabled(false);
}

// Returns the editors to the adding state: with no current item, Save adds a new AKA instead of
// replacing one. Save's enabled state is left as it is.
void frmZEMASend::cmdAKAClear_Click() {
    m_akas->clearSelection();
    m_akas->setCurrentItem(nullptr);
    m_aka->clear();
    m_country->setCurrentIndex(0);
    m_akaDelete->setEnabled(false);
    m_aka->setFocus();
}

// Adds an AKA when no row is current and replaces the current row's AKA otherwise. The trimmed
// text is written back into the editor before it is used.
void frmZEMASend::cmdAKASave_Click() {
    m_aka->setText(m_aka->text().trimmed());
    const QString text = m_aka->text();
    if (m_local.zemabId.isEmpty())
        return Prompter::current().message(
            QStringLiteral("Local ZEMAb ID is missing. AKA-data can not be modified."));
    if (OnlineAccount::userCode().isEmpty())
        return Prompter::current().message(kNoUser);
    const int country = m_country->currentData().toInt();
    // Formats a country name for the question, e.g. "Sweden" becomes " (Sweden)", while the blank
    // " " entry becomes nothing.
    const auto part = [](const QString& c) {
        return c.trimmed().isEmpty() ? QString() : QStringLiteral(" (") + c + u')';
    };
    QTreeWidgetItem* row = m_akas->currentItem();
    const QString question =
        row ? QStringLiteral("Are you certain that you want to replace AKA '") + row->text(0) + u'\'' +
                  part(row->text(1)) + QStringLiteral("\r\nwith AKA '") + text + u'\'' +
                  part(m_country->currentText()) + QStringLiteral("\r\nfor the movie '") + m_local.title +
                  QStringLiteral("'?")
            : QStringLiteral("Are you certain that '") + text +
                  QStringLiteral("'\r\nis a valid AKA for the movie '") + m_local.title +
                  QStringLiteral("'?");
    if (ask(question) != Answer::Yes)
        return;
    // With no current row an empty AKA ID is sent, which is the adding case; otherwise the row's
    // stored ID is sent.
    const MovieSend::Sent sent = MovieSend::saveAka(
        m_local.zemabId, row ? row->data(0, Qt::UserRole).toString() : QString(), text, country);
    if (!sent.ok)
        return Prompter::current().message(
            sent.timedOut ? QStringLiteral("A problem occured. Please try again.") : sent.error);
    // A new AKA has no row and no service ID yet, so the list is fetched again. A replaced one is
    // patched in place, with an empty country name for country 0.
    if (!row) {
        AKALookUp();
        Prompter::current().message(QStringLiteral("The AKA was added ok."));
    } else {
        row->setText(0, text);
        row->setText(1, country ? m_country->currentText() : QString());
        row->setText(2, QString::number(country));
        Prompter::current().message(QStringLiteral("The AKA was updated ok."));
    }
    cmdAKAClear_Click();
}

// Needs a current row; it is removed locally only after the service confirms the deletion.
void frmZEMASend::cmdAKADelete_Click() {
    QTreeWidgetItem* row = m_akas->currentItem();
    if (!row)
        return;
    if (OnlineAccount::userCode().isEmpty())
        return Prompter::current().message(kNoUser);
    if (ask(QStringLiteral("Are you sure you want to delete AKA '") + row->text(0) +
            QStringLiteral("'\r\nfor the movie '") + m_local.title + QStringLiteral("'?")) != Answer::Yes)
        return;
    const MovieSend::Sent sent = MovieSend::deleteAka(row->data(0, Qt::UserRole).toString());
    if (!sent.ok)
        return Prompter::current().message(
            sent.timedOut ? QStringLiteral("A problem occured. Please try again.") : sent.error);
    Prompter::current().message(QStringLiteral("The AKA was deleted ok."));
    // Deleting the item also takes it out of the tree widget.
    delete row;
    cmdAKAClear_Click();
}

} // namespace kestrova
