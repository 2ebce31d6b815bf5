/*
 * Uploads the user's movie collection to the service, either as ids or with the user's own titles,
 * sorted either by the service's titles or in the local list's order. It can also open the user's
 * collection page and delete the online list. Every choice persists in the "ZEMAb" section.
 * fromSettings loads the choices with m_loading set, so the change handlers do not write them
 * back, and store() rewrites all of them on each later change. UploadCollection checks the login
 * and, for own titles, supporter status. It then calls build(), which makes the list from the
 * whole database or from the currently listed movies, and send() uploads it with the dialog
 * disabled.
 */
#include "online/ui/frmZEMAbUploadCollection.h"

#include "mainwindow/WebPages.h"
#include "online/OnlineAccount.h"
#include "online/OnlineBackup.h"
#include "online/Protocol.h"
#include "online/ServiceRequest.h"
#include "store/Felrapport.h"
#include "store/Prompter.h"
#include "store/Settings.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QUrl>
#include <QVBoxLayout>

namespace kestrova {

namespace {

const QString kSection = QStringLiteral("ZEMAb");
// kChecks[i], kCheckDefaults[i] and m_check[i] belong together. "Show after upload" is off by
// default, and the other two are on.
const char* const kChecks[] = {"ShowCollAfterUpload", "ShowNewIcon", "ShowEditionInfo"};
const char* const kCheckDefaults[] = {"0", "1", "1"};

using Answer = Prompter::Answer;
using Buttons = Prompter::Buttons;
using Icon = Prompter::Icon;

// Returns true only when the answer is Yes.
bool yes(const QString& text, Icon icon = Icon::Question) {
    return Prompter::current().ask(text, Prompter::defaultTitle(), Buttons::YesNo, icon) == Answer::Yes;
}

QString noUserIdMessage() {
    return QStringLiteral(
        "User ID can not be found. Please use the ZEMAb User Manager to add your login information.");
}

// Appends the path and query to the service's base address. If the base cannot be resolved, its
// error is shown and nothing is opened.
void openOnService(const QString& pathAndQuery) {
    QString error;
    const auto base = ServiceAddress::base(&error);
    if (!base) {
        Prompter::current().message(error, Icon::Warning);
        return;
    }
    Prompter::current().openUrl(base->toString() + pathAndQuery);
}

} // namespace

// listed supplies the ids of the movies currently shown in the main list. It may be unset, and
// build() treats that as an empty list.
frmZEMAbUploadCollection::frmZEMAbUploadCollection(Database& db, ListedMovies listed, QWidget* parent)
    : QDialog(parent), m_db(db), m_listed(std::move(listed)) {
    setObjectName(QStringLiteral("frmZEMAbUploadCollection"));
    setWindowTitle(QStringLiteral("Upload movie collection to ZEMAb"));
    buildControls();
    // This must run after buildControls, because it sets the widgets that function created.
    fromSettings();
}

void frmZEMAbUploadCollection::buildControls() {
    const auto radio = [](const char* name, const char* caption) {
        auto* r = new QRadioButton(QString::fromUtf8(caption));
        r->setObjectName(QString::fromLatin1(name));
        return r;
    };
    // Each pair is laid out in its own group box, which becomes the buttons' parent, so the two
    // choices are exclusive within each pair but not across pairs.
    m_byId = radio("optUpload_0", "Upload list based on ZEMAb ID's (Recommended)");
    m_titled = radio("optUpload_1", "Upload list with your preferred movie titles (ZEMAb Supporters only)");
    m_sortOnline = radio("optSort_0", "Sort by ZEMAb movie title");
    m_sortLocal = radio("optSort_1", "Sort as local movie list");
    auto* what = new QGroupBox;
    auto* whatLayout = new QVBoxLayout(what);
    whatLayout->addWidget(m_byId);
    whatLayout->addWidget(m_titled);
    auto* sort = new QGroupBox;
    auto* sortLayout = new QVBoxLayout(sort);
    sortLayout->addWidget(m_sortOnline);
    sortLayout->addWidget(m_sortLocal);
    static const char* const captions[] = {"Show your collection after upload", "Show NEW-icon in collection",
                                           "Show Edition-information in collection"};
    auto* root = new QVBoxLayout(this);
    root->addWidget(what);
    root->addWidget(sort);
    // Any checkbox change saves all choices at once through store().
    for (int i = 0; i < 3; ++i) {
        m_check[i] = new QCheckBox(QString::fromLatin1(captions[i]));
        m_check[i]->setObjectName(QStringLiteral("chkStd_%1").arg(i));
        root->addWidget(m_check[i]);
        connect(m_check[i], &QCheckBox::toggled, this, [this] { store(); });
    }
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("lblStatus"));
    root->addWidget(m_status);
    auto* buttons = new QHBoxLayout;
    const auto button = [&](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption));
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    // Upload, View and Help run through connectReported. Exit simply accepts.
    connectReported(button("cmdUpload", "&Upload collection"), &QPushButton::clicked, this,
                    QStringLiteral("frmZEMAbUploadCollection_cmdUpload_Click"),
                    &frmZEMAbUploadCollection::UploadCollection);
    connectReported(button("cmdView", "&View collection"), &QPushButton::clicked, this,
                    QStringLiteral("frmZEMAbUploadCollection_cmdView_Click"), [] { ViewCollection(); });
    buttons->addStretch(1);
    connectReported(button("cmdHelp", "&Help"), &QPushButton::clicked, this,
                    QStringLiteral("frmZEMAbUploadCollection_cmdHelp_Click"),
                    [] { WebPages::open(WebPages::helpArticle("online-movie-list")); });
    connect(button("cmdExit", "E&xit"), &QPushButton::clicked, this, &QDialog::accept);
    root->addLayout(buttons);
    // Only m_titled and m_sortLocal are watched. Because each pair is exclusive, toggling the
    // other button of a pair always toggles these too.
    connect(m_titled, &QRadioButton::toggled, this, [this](bool on) { onTitledChosen(on); });
    connect(m_sortLocal, &QRadioButton::toggled, this, [this] { store(); });
}

void frmZEMAbUploadCollection::fromSettings() {
    // While m_loading is set, the toggled signals triggered below neither save anything nor
    // overwrite OnlineMovieListSortTmp. Only a stored "1" counts as on.
    m_loading = true;
    for (int i = 0; i < 3; ++i)
        m_check[i]->setChecked(Settings::read(kSection, QString::fromLatin1(kChecks[i]),
                                              QString::fromLatin1(kCheckDefaults[i])) == u"1");
    const bool local =
        Settings::read(kSection, QStringLiteral("OnlineMovieListSort"), QStringLiteral("0")) == u"1";
    (local ? m_sortLocal : m_sortOnline)->setChecked(true);
    const bool titled =
        Settings::read(kSection, QStringLiteral("UploadCollAlt"), QStringLiteral("0")) == u"1";
    (titled ? m_titled : m_byId)->setChecked(true);
    // This is set explicitly because choosing m_byId while m_titled is still unchecked emits no
    // toggled for m_titled, so onTitledChosen would not run.
    m_sortOnline->setEnabled(!titled);
    m_loading = false;
}

// Own titles force the local order; the choice made before comes back with the ids.
void frmZEMAbUploadCollection::onTitledChosen(bool titled) {
    // Choosing own titles first stores the current sort order in OnlineMovieListSortTmp and then
    // forces the local order. Going back to ids restores that order. For example, with "Sort by
    // ZEMAb movie title" chosen, picking own titles saves "0" and checks local order, and picking
    // ids again reads "0" and checks the online order.
    if (!m_loading) {
        if (titled) {
            Settings::save(kSection, QStringLiteral("OnlineMovieListSortTmp"),
                           m_sortLocal->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
            m_sortLocal->setChecked(true);
        } else {
            const bool local = Settings::read(kSection, QStringLiteral("OnlineMovieListSortTmp"),
                                              QStringLiteral("0")) == u"1";
            (local ? m_sortLocal : m_sortOnline)->setChecked(true);
        }
    }
    m_sortOnline->setEnabled(!titled);
    store();
}

void frmZEMAbUploadCollection::store() {
    // Writes every choice as "1" or "0". Nothing is written while the saved settings are being
    // loaded.
    if (m_loading)
        return;
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    Settings::save(kSection, QStringLiteral("UploadCollAlt"), flag(m_titled->isChecked()));
    Settings::save(kSection, QStringLiteral("OnlineMovieListSort"), flag(m_sortLocal->isChecked()));
    for (int i = 0; i < 3; ++i)
        Settings::save(kSection, QString::fromLatin1(kChecks[i]), flag(m_check[i]->isChecked()));
}

CollectionList::Options frmZEMAbUploadCollection::options() const {
    // Only the second and third checkboxes go into the options. The first one is read by send()
    // after a successful upload.
    return {m_titled->isChecked(), m_sortLocal->isChecked(), m_check[1]->isChecked(),
            m_check[2]->isChecked()};
}

std::optional<CollectionList::Built> frmZEMAbUploadCollection::build() {
    const CollectionList::Options o = options();
    const QString crlf = QStringLiteral("\r\n");
    CollectionList::Built built;
    // Online order: the list is made from the whole database. When fewer items come back than
    // there are movies, the user must confirm. For example, with 120 movies and 100 usable items
    // the question is asked, and a skipped-movies note is added only when one is present.
    if (!o.localOrder) {
        built = CollectionList::fromCollection(m_db, o);
        if (built.items.isEmpty()) {
            Prompter::current().message(
                QStringLiteral("No movies could be found with ZEMAb ID and flagged online."));
            return std::nullopt;
        }
        if (built.items.size() < built.movies &&
            !yes(QStringLiteral("Some of your movies are missing ZEMAb ID. They will not be uploaded.") +
                 crlf + (built.skippedNote.isEmpty() ? QString() : built.skippedNote + crlf) +
                 QStringLiteral("Do you want to upload the rest of your collection anyway?")))
            return std::nullopt;
        return built;
    }
    // Local order: only the ids the main list shows are used. Here the confirmation comes before
    // the check for an empty result, the reverse of the online path.
    const QList<qint32> listed = m_listed ? m_listed() : QList<qint32>();
    if (listed.isEmpty()) {
        Prompter::current().message(QStringLiteral("Your movie list is currently empty."));
        return std::nullopt;
    }
    built = CollectionList::fromList(m_db, listed, o);
    // The question is asked when fewer ids are listed than built.movies. Answering No uploads
    // nothing.
    if (listed.size() < built.movies &&
        !yes(QStringLiteral("Not all of your movies are currently shown in your movie list.") + crlf +
             QStringLiteral("Do you want to upload the visible part of your collection?")))
        return std::nullopt;
    if (built.items.isEmpty()) {
        Prompter::current().message(
            QStringLiteral("No movies could be found with ZEMAb ID and flagged online."));
        return std::nullopt;
    }
    return built;
}

// Own titles are for supporters: "1" only.
bool frmZEMAbUploadCollection::supporterMayUpload() {
    // This status stays visible until UploadCollection's scope guard clears it. Only Yes returns
    // true. A non-supporter may open the supporter page. Failed, and any other state, falls
    // through to the generic error.
    m_status->setText(QStringLiteral("Checking user status..."));
    const OnlineBackup::SupporterAnswer a = OnlineBackup::checkSupporter({});
    switch (a.state) {
    case OnlineBackup::Supporter::Yes:
        return true;
    case OnlineBackup::Supporter::NotFound:
        Prompter::current().message(OnlineBackup::invalidUserMessage());
        return false;
    case OnlineBackup::Supporter::No:
        if (yes(QStringLiteral(
                "You are not a ZEMAb Supporter.\r\nYou can still upload your collection based on "
                "ZEMAb ID's,\r\nwhich is the most bandwidth efficient alternative.\r\n\r\nDo you "
                "want to read more about being a ZEMAb Supporter?")))
            openOnService(QString::fromLatin1(Protocol::Path::SupporterPage));
        return false;
    case OnlineBackup::Supporter::Failed:
        break;
    }
    Prompter::current().message(QStringLiteral("ZEMAb error. Please try again."), Icon::Warning);
    return false;
}

void frmZEMAbUploadCollection::UploadCollection() {
    // The guard clears the status text on every return path, including the early ones.
    const auto clearStatus = qScopeGuard([this] { m_status->clear(); });
    if (OnlineAccount::userCode().isEmpty()) {
        Prompter::current().message(noUserIdMessage());
        return;
    }
    if (m_titled->isChecked() && !supporterMayUpload())
        return;
    // The status is set before build(), so it stays visible while build() shows its messages and
    // questions.
    m_status->setText(QStringLiteral("Uploading collection..."));
    const auto built = build();
    if (built)
        send(*built);
}

void frmZEMAbUploadCollection::send(const CollectionList::Built& built) {
    // The dialog is disabled and a wait cursor shown during the upload. The guard restores both
    // when the inner block ends, even if the upload throws, and before any result message appears.
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CollectionList::Sent sent;
    {
        const auto restore = qScopeGuard([this] {
            QApplication::restoreOverrideCursor();
            setEnabled(true);
        });
        sent = CollectionList::upload(built, options());
    }
    if (!sent.ok) {
        Prompter::current().message(sent.message, Icon::Warning);
        return;
    }
    Prompter::current().message(QStringLiteral("Your collection was uploaded ok."));
    // The collection page opens only after a successful upload, and only when the first checkbox
    // is ticked.
    if (m_check[0]->isChecked())
        ViewCollection();
}

void frmZEMAbUploadCollection::ViewCollection() {
    // The stored login is percent-encoded and appended after '?' to the user page path. Without a
    // login nothing is opened.
    const QString login = Settings::read(kSection, QStringLiteral("Login"));
    if (login.isEmpty()) {
        Prompter::current().message(QStringLiteral("Could not find login information."), Icon::Warning);
        return;
    }
    openOnService(QString::fromLatin1(Protocol::Path::UserPage) + u'?' +
                  QString::fromLatin1(QUrl::toPercentEncoding(login)));
}

void frmZEMAbUploadCollection::DeleteCollection() {
    if (OnlineAccount::userCode().isEmpty()) {
        Prompter::current().message(noUserIdMessage());
        return;
    }
    // Deleting needs a user code and an explicit Yes. Unlike send(), only a wait cursor is shown
    // during the request; the dialog stays enabled.
    if (!yes(QStringLiteral("Are you sure you want to delete your online movie list from ZEMAb?")))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const CollectionList::Sent sent = CollectionList::remove();
    QApplication::restoreOverrideCursor();
    if (!sent.ok)
        Prompter::current().message(sent.message, Icon::Warning);
    else
        Prompter::current().message(QStringLiteral("Your collection was deleted ok."));
}

} // namespace kestrova
