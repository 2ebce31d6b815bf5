/*
 * Shows the selected local movie beside the service's record of it and marks each deviating field,
 * credit and cast row in both lists. The constructor builds the tabs and fills the local side.
 * start, called by the opener, either reuses the last downloaded record and schedules a lookup, or
 * opens the stored tab. A lookup runs ZEMAbLookUp, then ZEMAbSearchByTitle (which opens a session
 * first), then CheckData, then ManageAction. m_closing is set whenever a failure rejects the
 * dialog, and later steps check it before doing more.
 */
#include "online/ui/frmZEMASend.h"

#include "online/MovieSearch.h"
#include "online/OnlineAccount.h"
#include "online/Protocol.h"
#include "online/ServiceRequest.h"
#include "online/ui/AdminThumbTab.h"
#include "online/ui/OnlineThumbs.h"
#include "online/ui/ReportedButton.h"
#include "online/ui/frmZEMAContributorSettings.h"
#include "store/Felrapport.h"
#include "store/Prompter.h"
#include "store/Settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace kestrova {

namespace {

const QColor kDeviating(192, 0, 0);

void setColour(QLabel* label, const QColor& c) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, c);
    label->setPalette(p);
}

// A deviating row turns bold and red in every column. Any other row is plain and black.
void mark(QTreeWidgetItem* item, bool deviates) {
    for (int c = 0; c < item->columnCount(); ++c) {
        QFont f = item->font(c);
        f.setBold(deviates);
        item->setFont(c, f);
        item->setForeground(c, deviates ? QBrush(kDeviating) : QBrush(Qt::black));
    }
}

// value(i) gives false past the end of the flags, so extra rows show as plain.
void markAll(QTreeWidget* list, const QList<bool>& deviating) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        mark(list->topLevelItem(i), deviating.value(i));
}

void fill(QTreeWidget* list, const QList<std::pair<QString, QString>>& rows) {
    list->clear();
    for (const auto& [a, b] : rows)
        list->addTopLevelItem(new QTreeWidgetItem(QStringList{a, b}));
}

QList<std::pair<QString, QString>> credits(const MovieSend::MovieData& d) {
    QList<std::pair<QString, QString>> rows;
    for (const auto& c : d.credits)
        rows.append({MovieSend::creditTypeName(c.typeId), c.name});
    return rows;
}

QList<std::pair<QString, QString>> cast(const MovieSend::MovieData& d) {
    QList<std::pair<QString, QString>> rows;
    for (const auto& a : d.cast)
        rows.append({a.name, a.role});
    return rows;
}

// Pairs field names with values by index.
QList<std::pair<QString, QString>> fields(const MovieSend::MovieData& d) {
    QList<std::pair<QString, QString>> rows;
    const QStringList names = MovieSend::fieldNames(), values = MovieSend::fieldValues(d);
    for (int i = 0; i < names.size(); ++i)
        rows.append({names[i], values[i]});
    return rows;
}

// The CRLF pair goes first so it becomes a single space. A lone CR is left as is.
QString oneLine(QString s) {
    return s.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// Turns a downloaded record into the comparison form. The original title is preferred, a runtime
// of "0" shows as empty, and genres are joined with ", ". The ID goes through sevenDigits so it
// compares equal to a local ID in the same form.
MovieSend::MovieData fromDownload(const ImportedMovie& m) {
    MovieSend::MovieData d;
    d.title = m.originalTitle.isEmpty() ? m.title : m.originalTitle;
    d.upc = m.upcList;
    d.year = m.year;
    d.runtime = m.runtime == QLatin1String("0") ? QString() : m.runtime;
    QStringList genres;
    for (const auto& g : m.genres)
        genres.append(g.name);
    d.genreText = genres.join(QStringLiteral(", "));
    d.zemabId = MovieImport::sevenDigits(m.onlineId);
    d.imdbId = m.imdbId;
    d.tagline = m.tagline;
    d.credits = m.credits;
    d.cast = m.cast;
    return d;
}

} // namespace

frmZEMASend::frmZEMASend(MovieSend::MovieData local, Host host, QWidget* parent)
    : QDialog(parent), m_local(std::move(local)), m_host(std::move(host)) {
    setObjectName(QStringLiteral("frmZEMASend"));
    setWindowTitle(QStringLiteral("ZEMAb Administrator"));
    m_status1 = new QLabel;
    m_status1->setObjectName(QStringLiteral("lblStatus_1"));
    m_status2 = new QLabel;
    m_status2->setObjectName(QStringLiteral("lblStatus_2"));
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("tabStd"));
    m_tabs->addTab(buildDataTab(), QStringLiteral("Data"));
    AdminThumbTab::Host thumbHost;
    thumbHost.status = [this](const QString& text) { setStatus(1, text); };
    thumbHost.editLocal = m_host.editThumbnail;
    thumbHost.closeDialog = [this] { reject(); };
    m_thumbTab = new AdminThumbTab(m_local.title, m_local.zemabId, thumbHost);
    m_tabs->addTab(m_thumbTab, QStringLiteral("Thumbnail"));
    m_tabs->addTab(buildAkaTab(), QStringLiteral("Also Known As"));
    auto* exit = new QPushButton(QStringLiteral("Exit"));
    exit->setObjectName(QStringLiteral("cmdExit"));
    exit->setAutoDefault(false);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(exit);
    auto* root = new QVBoxLayout(this);
    root->addWidget(m_status1);
    root->addWidget(m_status2);
    root->addWidget(m_tabs, 1);
    root->addLayout(bottom);
    resize(960, 760);
    connectReported(m_tabs, &QTabWidget::currentChanged, this, QStringLiteral("frmZEMASend_tabStd_Click"),
                    [this](int index) { tabChosen(index); });
    ShowLocal();
    ShowUser();
}

// Widths are divided by 12, so 1200 becomes 100 pixels and 4315 becomes 359.
QTreeWidget* frmZEMASend::list(const char* name, const QStringList& headers, const QList<int>& widths) {
    auto* l = new QTreeWidget;
    l->setObjectName(QString::fromLatin1(name));
    l->setRootIsDecorated(false);
    l->setHeaderLabels(headers);
    for (int i = 0; i < widths.size(); ++i)
        l->setColumnWidth(i, widths[i] / 12); // twips of the original, for today's larger fonts
    return l;
}

QPushButton* frmZEMASend::button(const char* name, const QString& caption, void (frmZEMASend::*handler)()) {
    return reportedButton(this, QStringLiteral("frmZEMASend"), name, caption, handler);
}

// Lists are placed at row 1 + i/2 and column i%2, so local lists sit on the left and service lists
// on the right, with data, credits and cast on rows 1 to 3. Upload starts disabled; ShowUser
// enables it, and toggling the check box reruns ShowUser.
QWidget* frmZEMASend::buildDataTab() {
    const QStringList dataHeaders{QStringLiteral("Field"), QStringLiteral("Data")};
    const QStringList people{QStringLiteral("Credit"), QStringLiteral("Name")};
    const QStringList actors{QStringLiteral("Actor"), QStringLiteral("Role")};
    m_localData = list("lvwLocalData", dataHeaders, {1200, 4315});
    m_onlineData = list("lvwOnlineData", dataHeaders, {1200, 4315});
    m_localCredits = list("lvwLocalCredits", people, {1500, 4015});
    m_onlineCredits = list("lvwOnlineCredits", people, {1500, 4015});
    m_localCast = list("lvwLocalCast", actors, {2700, 2815});
    m_onlineCast = list("lvwOnlineCast", actors, {2700, 2815});
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Local data")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("ZEMAb data")), 0, 1);
    QTreeWidget* lists[] = {m_localData,     m_onlineData, m_localCredits,
                            m_onlineCredits, m_localCast,  m_onlineCast};
    for (int i = 0; i < 6; ++i)
        grid->addWidget(lists[i], 1 + i / 2, i % 2);

    m_action = new QComboBox;
    m_action->setObjectName(QStringLiteral("cboAction"));
    m_correct = new QCheckBox(QStringLiteral("All local movie data above is correct."));
    m_correct->setObjectName(QStringLiteral("chkCorrect"));
    m_upload = button("cmdUpload", QStringLiteral("Upload local movie data to ZEMAb"),
                      &frmZEMASend::cmdUpload_Click);
    m_upload->setEnabled(false);
    connect(m_correct, &QCheckBox::toggled, this, [this] { ShowUser(); });
    m_currentUser = new QLabel;
    m_currentUser->setObjectName(QStringLiteral("lblCurrentUser"));
    m_hint = new QLabel(QStringLiteral("Uploading movie data requires a registered ZEMAb user (free)."));
    m_hint->setObjectName(QStringLiteral("lblHint"));
    auto* actions = new QHBoxLayout;
    actions->addWidget(m_correct);
    actions->addStretch();
    actions->addWidget(m_upload);
    auto* user = new QHBoxLayout;
    user->addWidget(new QLabel(QStringLiteral("Current user:")));
    user->addWidget(m_currentUser);
    user->addWidget(button("cmdManager", QStringLiteral("ZEMAb Manager"), &frmZEMASend::cmdManager_Click));
    user->addWidget(m_hint, 1);
    auto* tab = new QWidget;
    auto* box = new QVBoxLayout(tab);
    box->addLayout(grid, 1);
    box->addWidget(m_action);
    box->addLayout(actions);
    box->addLayout(user);
    return tab;
}

// Any line number other than 1 writes to the second label.
void frmZEMASend::setStatus(int line, const QString& text) {
    (line == 1 ? m_status1 : m_status2)->setText(text);
}

// The checks run in order and the first one that fails returns its message. An empty string means
// the dialog may open. A comma in any credit name refuses entry.
QString frmZEMASend::openingRefusal(const Opening& o) {
    if (!o.hasMovie)
        return QStringLiteral("You must select a movie in your movie list");
    if (o.year.trimmed().isEmpty())
        return QStringLiteral(
            "In ZEMAb year is a part of the unique key.\r\nYou must add year to the movie before "
            "entering ZEMAb Administrator.");
    if (o.originalTitle.trimmed().isEmpty())
        return QStringLiteral(
            "Movie titles in ZEMAb are based on the 'Original title'.\r\nAny alternative titles "
            "can be added on the 'Also Known As' tab in ZEMAb Administrator.\r\nPlease add the "
            "original title to the movie and try again.");
    if (o.unsaved)
        return QStringLiteral("You must save your changes to the movie before entering ZEMAb Administrator");
    for (const QString& name : o.creditNames) {
        if (name.contains(u','))
            return QStringLiteral(
                "Credit names may not contain comma signs (,).\r\nIf this movie has several "
                "credits with the same type, add each name individually.");
    }
    if (!OnlineAccount::ReadUserLogin().exists)
        return QStringLiteral(
            "Anonymous ZEMAb login not allowed in ZEMAb Administrator.\r\nPlease use ZEMAb User "
            "Manager to add your login information.");
    return QString();
}

// A title over 5 characters that does not start with "THE" goes through theInFront. If it comes
// back unchanged but still holds ", THE" or ",THE", a warning is shown. The corrected title,
// runtime and cast names are kept in m_local, which the comparison uses.
void frmZEMASend::ShowLocal() {
    QString title = m_local.title;
    if (title.size() > 5 && !title.startsWith(QLatin1String("THE"), Qt::CaseInsensitive)) {
        const QString turned = MovieSend::theInFront(title);
        if (turned != title)
            title = turned;
        else if (title.contains(QLatin1String(", THE"), Qt::CaseInsensitive) ||
                 title.contains(QLatin1String(",THE"), Qt::CaseInsensitive))
            Prompter::current().message(QStringLiteral("'The' may not be moved around in the movie name."));
    }
    m_local.title = title;
    // The scan starts at index 1, so four digits at the very start of the title are not flagged.
    // Only the first match warns.
    for (int i = 1; i + 3 < title.size(); ++i) {
        const QString four = title.mid(i, 4);
        const int year = four.toInt();
        if (std::all_of(four.begin(), four.end(), [](QChar c) { return c.isDigit(); }) && year >= 1901 &&
            year <= 2009) {
            Prompter::current().message(QStringLiteral(
                "Year detected in filename.\r\nOnly include year if it's a part of the movie title.\r\n"
                "In ZEMAb there is a separate field for year and this is enough."));
            break;
        }
    }
    m_local.runtime = MovieSend::withoutMinuteWords(m_local.runtime);
    for (auto& a : m_local.cast)
        a.name.replace(QChar(0xA0), QLatin1Char(' '));
    fill(m_localData, fields(m_local));
    fill(m_localCredits, credits(m_local));
    fill(m_localCast, cast(m_local));
}

void frmZEMASend::ShowUser() {
    const OnlineAccount::Stored stored = OnlineAccount::ReadUserLogin();
    m_currentUser->setText(stored.exists ? stored.login : QStringLiteral("Anonymous"));
    setColour(m_currentUser, stored.exists ? QColor(0, 128, 0) : QColor(128, 0, 0));
    m_hint->setVisible(!stored.exists);
    // Upload needs both a stored login and the "data is correct" box.
    m_upload->setEnabled(stored.exists && m_correct->isChecked());
}

void frmZEMASend::fillOnline() {
    // Without a service record, all three service lists are emptied.
    fill(m_onlineData, m_online ? fields(*m_online) : QList<std::pair<QString, QString>>{});
    fill(m_onlineCredits, m_online ? credits(*m_online) : QList<std::pair<QString, QString>>{});
    fill(m_onlineCast, m_online ? cast(*m_online) : QList<std::pair<QString, QString>>{});
}

void frmZEMASend::start() {
    const QString tab =
        Settings::read(QStringLiteral("ZEMAb"), QStringLiteral("ZEMAbAdminTab"), QStringLiteral("1"));
    // A stored tab of "1" (Data), or a movie with no local ID, takes the lookup path. Otherwise
    // "2" opens the Thumbnail tab, and any other value opens the Also Known As tab.
    if (tab == QLatin1String("1") || m_local.zemabId.isEmpty()) {
        // The record of the last download, when it is this movie.
        const auto& last = MovieSearch::LastOnline::movie;
        if (last) {
            const MovieSend::MovieData online = fromDownload(*last);
            // The last download is reused when either its ID or its title matches. m_onlineShown
            // then lets ZEMAbLookUp skip a second search.
            if (online.zemabId == m_local.zemabId || online.title == m_local.title) {
                m_online = online;
                m_onlineShown = true;
                fillOnline();
            }
        }
        // The lookup waits 200 ms so the dialog is shown first. A close requested in the meantime
        // rejects instead.
        QTimer::singleShot(200, this, [this] {
            runReported(QStringLiteral("frmZEMASend_tmrStart_Timer"), [this] {
                if (m_closing)
                    reject();
                else
                    ZEMAbLookUp();
            });
        });
        return;
    }
    m_tabs->setCurrentIndex(tab == QLatin1String("2") ? 1 : 2);
}

void frmZEMASend::tabChosen(int index) {
    // The index is stored one-based, so the Data tab is saved as "1", the value start looks for.
    Settings::save(QStringLiteral("ZEMAb"), QStringLiteral("ZEMAbAdminTab"), QString::number(index + 1));
    setStatus(1, QString());
    setStatus(2, QString());
    if (index == 0) {
        ZEMAbLookUp();
        return;
    }
    if (index == 1) {
        m_thumbTab->activate();
        return;
    }
    // The Also Known As tab starts from the local title with Delete and Save disabled until a name
    // is picked.
    m_akaTitle->setText(m_local.title);
    m_akaDelete->setEnabled(false);
    m_akaSave->setEnabled(false);
    AKALookUp();
}

void frmZEMASend::done(int result) {
    // The service's images fetched for the Thumbnail tab are only for looking at.
    OnlineThumbs::removeTempFiles();
    QDialog::done(result);
}

// Unlike the downloader's version, a wrong login here stops without closing the dialog. An upgrade
// demand or an unconfigured address stops retrying and closes the dialog with the failure message.
bool frmZEMASend::ensureSession() {
    if (!OnlineSession::SessionID.isEmpty())
        return true;
    const QString texts[] = {QStringLiteral("Connecting to ZEMAb..."),
                             QStringLiteral("Could not connect to ZEMAb. Retrying... ")};
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0)
            setStatus(2, texts[attempt - 1]);
        setStatus(1, QStringLiteral("ZEMAb login..."));
        const OnlineAccount::Login login = OnlineAccount::ZEMAbLogin(false);
        if (login.ok)
            return true;
        if (login.incorrect) {
            setStatus(1, QStringLiteral("ZEMAb: Incorrect login"));
            return false;
        }
        if (login.upgradeNeeded || login.error == ServiceAddress::notConfiguredMessage())
            break;
    }
    Prompter::current().message(QStringLiteral("Could not connect to ZEMAb. Please try again later."));
    m_closing = true;
    reject();
    return false;
}

void frmZEMASend::ZEMAbLookUp() {
    // A new search runs when there is no record, the IDs differ, or the local ID is empty. It also
    // runs when the matching record has not been shown yet. Comparison and actions are skipped
    // after a close.
    if (!m_online || m_online->zemabId != m_local.zemabId || m_local.zemabId.isEmpty()) {
        setStatus(1, QStringLiteral("Looking up movie in ZEMAb. Please hold..."));
        ZEMAbSearchByTitle();
    } else if (!m_onlineShown) {
        ZEMAbSearchByTitle();
    }
    if (m_closing)
        return;
    CheckData();
    ManageAction();
}

void frmZEMASend::ZEMAbSearchByTitle() {
    // The service side is cleared first, so any failure below leaves it empty.
    m_online.reset();
    fillOnline();
    if (!ensureSession())
        return;
    setStatus(2, QStringLiteral("Searching ZEMAb..."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const MovieSend::Lookup found = MovieSend::lookUp(m_local, [this] {
        setStatus(2, QStringLiteral("You've been logged out. Reconnecting to ZEMAb..."));
        return !m_closing;
    });
    QApplication::restoreOverrideCursor();
    if (!found.error.isEmpty()) {
        Prompter::current().message(found.error, Prompter::Icon::Warning);
        setStatus(2, QStringLiteral("ZEMAb Error: ") + oneLine(found.error));
        return;
    }
    // A discarded title or ID closes the dialog. The message depends on whether the movie has a
    // local ID.
    if (found.marker == QLatin1String(Protocol::Marker::TitleDiscarded)) {
        Prompter::current().message(
            m_local.zemabId.isEmpty()
                ? QStringLiteral(
                      "The combination of this title and year has been banned.\r\nEither the title or "
                      "the year is wrong.")
                : QStringLiteral("This ZEMAb ID has been discarded, propably because it was a duplicate.\r\n"
                                 "Please locate a replacement ID."));
        m_closing = true;
        reject();
        return;
    }
    if (!found.online) {
        setStatus(2, QStringLiteral("ZEMAb: Could not find '") +
                         QString(m_local.title).replace(u'&', QStringLiteral("&&")) + QLatin1Char('\''));
        setStatus(1, QStringLiteral("Movie is missing in ZEMAb. Please verify all data and submit."));
        return;
    }
    setStatus(1, QStringLiteral("Viewing '") + m_local.title + QLatin1Char('\''));
    setStatus(2, QString());
    m_online = found.online;
    fillOnline();
}

// If the only difference is the missing local ID, the user is asked once per dialog (m_asked)
// whether to copy it. On Yes, the host stores the ID, the local data list is refilled and the
// comparison runs again before the six lists are marked.
void frmZEMASend::CheckData() {
    m_comparison = MovieSend::compare(m_local, m_online);
    if (m_comparison.onlyIdMissing && !m_asked && m_online) {
        m_asked = true;
        const auto answer = Prompter::current().ask(
            QStringLiteral(
                "The only deviation is ZEMAb ID which is missing locally.\r\nDo you want to add ZEMAb ID ") +
                m_online->zemabId + QStringLiteral(" to your local data?"),
            Prompter::defaultTitle(), Prompter::Buttons::YesNo, Prompter::Icon::Question);
        if (answer == Prompter::Answer::Yes) {
            m_local.zemabId = m_online->zemabId;
            if (m_host.idStored)
                m_host.idStored(m_local.zemabId);
            fill(m_localData, fields(m_local));
            m_comparison = MovieSend::compare(m_local, m_online);
        }
    }
    markAll(m_localData, m_comparison.localFields);
    markAll(m_onlineData, m_comparison.onlineFields);
    markAll(m_localCredits, m_comparison.localCredits);
    markAll(m_onlineCredits, m_comparison.onlineCredits);
    markAll(m_localCast, m_comparison.localCast);
    markAll(m_onlineCast, m_comparison.onlineCast);
    setStatus(1, m_comparison.deviates
                     ? QStringLiteral("Local data deviates. Please verify and submit correct data!")
                     : QStringLiteral("Local data match ZEMAb data."));
}

void frmZEMASend::ManageAction() {
    m_action->clear();
    m_action->addItems(MovieSend::actions(m_local, m_online));
    // The first action from MovieSend::actions is preselected.
    m_action->setCurrentIndex(0);
}

void frmZEMASend::cmdManager_Click() {
    frmZEMAContributorSettings dlg(this);
    dlg.exec();
    // The login may have changed in the manager, so the user label and Upload button are
    // refreshed.
    ShowUser();
}

} // namespace kestrova
