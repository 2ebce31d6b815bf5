/*
 * Builds the administrator's thumbnail tab and drives its workflow. activate() fills the read-only
 * boxes and shows the movie's local thumbnail. compare() asks the service about the movie, and
 * compareAnswer() downloads each place into the grid. A grid click or arrow key picks a place
 * through cellClicked() and chooseIndex(), and upload() sends the local thumbnail there. m_index
 * and m_mode are set only by chooseIndex() and tell upload() which place to use and whether it
 * adds or replaces. The confirm box is enabled only after a comparison, so compare must run before
 * upload; failed online steps can end the dialog through the host's closeDialog callback.
 */
#include "online/ui/AdminThumbTab.h"

#include "model/Thumbnails.h"
#include "online/OnlineAccount.h"
#include "online/OnlineTransport.h"
#include "online/Protocol.h"
#include "online/ServiceRequest.h"
#include "online/ui/OnlineThumbs.h"
#include "online/ui/ReportedButton.h"
#include "online/ui/ThumbGrid.h"
#include "store/Felrapport.h"
#include "store/Prompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <algorithm>

namespace kestrova {

namespace {

// The box the local and online pictures are scaled into: the service's largest allowed thumbnail
// size.
const QSize kThumbBox(Protocol::kThumbMaxWidth, Protocol::kThumbMaxHeight);

QString userIdMissing() {
    return QStringLiteral("User ID can not be found. Please use the ZEMAb User Manager to add your login "
                          "information.");
}

// A picture label four pixels larger than the largest thumbnail on each axis, leaving room for its
// box frame.
QLabel* picture(const char* name) {
    auto* l = new QLabel;
    l->setObjectName(QString::fromLatin1(name));
    l->setFixedSize(Protocol::kThumbMaxWidth + 4, Protocol::kThumbMaxHeight + 4);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::Box);
    return l;
}

} // namespace

// The id is trimmed once here, so every later check, request and local lookup uses the same value.
AdminThumbTab::AdminThumbTab(const QString& title, const QString& zemabId, Host host, QWidget* parent)
    : QWidget(parent), m_title(title), m_id(zemabId.trimmed()), m_host(std::move(host)) {
    setObjectName(QStringLiteral("fraThumbnail"));
    m_titleBox = box("txtThumbTitle");
    m_idBox = box("txtThumbZEMAbID");
    m_fileBox = box("txtThumbFile");
    m_localSize = box("txtLocalSize");
    m_onlineSize = box("txtZEMAbSize");
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Movie title"), m_titleBox);
    form->addRow(QStringLiteral("ZEMAb ID"), m_idBox);
    form->addRow(QStringLiteral("File"), m_fileBox);
    form->addRow(QStringLiteral("Local size (bytes)"), m_localSize);
    form->addRow(QStringLiteral("ZEMAb size (bytes)"), m_onlineSize);
    m_localPicture = picture("imgLocalThumb");
    m_large = picture("imgOnlineThumb");
    m_grid = new ThumbGrid;
    m_compare = button("cmdCompare", QStringLiteral("Compare with ZEMAb"), &AdminThumbTab::compare);
    m_upload = button("cmdUploadThumb", QStringLiteral("Upload to ZEMAb"), &AdminThumbTab::upload);
    auto* edit = button("cmdEditLocal", QStringLiteral("Edit local thumbnail"), &AdminThumbTab::editLocal);
    // The upload button follows the confirm box, but only while a local thumbnail is known;
    // unchecking the box disables the upload again.
    m_confirm = new QCheckBox;
    m_confirm->setObjectName(QStringLiteral("chkConfirmThumb"));
    connect(m_confirm, &QCheckBox::toggled, this,
            [this](bool on) { m_upload->setEnabled(on && !m_local.isEmpty()); });
    auto* pictures = new QHBoxLayout;
    auto* localColumn = new QVBoxLayout;
    localColumn->addWidget(new QLabel(QStringLiteral("Local thumbnail")));
    localColumn->addWidget(m_localPicture);
    localColumn->addWidget(edit);
    localColumn->addStretch();
    auto* onlineColumn = new QVBoxLayout;
    onlineColumn->addWidget(new QLabel(QStringLiteral("ZEMAb thumbnail")));
    onlineColumn->addWidget(m_large);
    onlineColumn->addStretch();
    auto* gridColumn = new QVBoxLayout;
    gridColumn->addWidget(new QLabel(QStringLiteral("Images in ZEMAb")));
    gridColumn->addWidget(m_grid);
    gridColumn->addWidget(m_compare);
    gridColumn->addStretch();
    pictures->addLayout(localColumn);
    pictures->addLayout(onlineColumn);
    pictures->addLayout(gridColumn);
    pictures->addStretch();
    auto* root = new QVBoxLayout(this);
    root->addLayout(form);
    root->addLayout(pictures, 1);
    root->addWidget(m_confirm, 0, Qt::AlignLeft);
    root->addWidget(m_upload, 0, Qt::AlignLeft);
    // A click and an arrow-key move both go through cellClicked, so the no-gap rule applies to
    // keyboard moves as well; the names identify the handler in error reports.
    connectReported(m_grid, &ThumbGrid::clicked, this, QStringLiteral("frmZEMASend_imgThumb_Click"),
                    [this](int c) { cellClicked(c); });
    connectReported(m_grid, &ThumbGrid::moved, this, QStringLiteral("frmZEMASend_imgThumb_KeyDown"),
                    [this](int c) { cellClicked(c); });
}

QLineEdit* AdminThumbTab::box(const char* name) {
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    return e;
}

QPushButton* AdminThumbTab::button(const char* name, const QString& caption,
                                   void (AdminThumbTab::*handler)()) {
    // Each button is reported under one window name joined with its own object name and _Click,
    // through reportedButton.
    return reportedButton(this, QStringLiteral("frmZEMASend"), name, caption, handler);
}

// The status callback is optional; an empty text clears the status line.
void AdminThumbTab::setStatus(const QString& text) {
    if (m_host.status)
        m_host.status(text);
}

// A place counts as filled when either its full image (type 0) or its small version (type 2) has
// been fetched to disk.
bool AdminThumbTab::filled(int index) const {
    return !OnlineThumbs::tempFile(0, index).isEmpty() || !OnlineThumbs::tempFile(2, index).isEmpty();
}

// Resets the upload state each time the tab is shown: nothing is confirmed, and compare is offered
// only when a local thumbnail exists.
void AdminThumbTab::activate() {
    m_titleBox->setText(m_title);
    m_idBox->setText(m_id);
    showLocal();
    m_upload->setEnabled(false);
    m_confirm->setChecked(false);
    m_confirm->setEnabled(false);
    m_compare->setEnabled(!m_local.isEmpty());
}

// Looks up the local thumbnail path again on each call, so edits made elsewhere show up; when none
// is found the file and size boxes read Err and the picture is cleared.
void AdminThumbTab::showLocal() {
    m_local = Thumbnails::find(m_id);
    const QFileInfo info(m_local);
    m_fileBox->setText(m_local.isEmpty() ? QStringLiteral("Err")
                                         : QStringLiteral("Thumbs/") + info.fileName());
    m_localSize->setText(m_local.isEmpty() ? QStringLiteral("Err") : QString::number(info.size()));
    OnlineThumbs::show(m_localPicture, m_local, kThumbBox);
}

// Checks the account and id before any request; the user code is percent-encoded, while the id is
// sent as is because it has just been checked as digits.
void AdminThumbTab::compare() {
    Prompter& p = Prompter::current();
    if (OnlineAccount::userCode().isEmpty())
        return p.message(userIdMissing());
    if (!OnlineThumbs::isMovieId(m_id))
        return p.message(QStringLiteral("ZEMAb ID must be numeric"));
    setStatus(QStringLiteral("ZEMAb: Checking thumbnail for ZEMAb ID ") + m_id);
    ServiceRequest check(Protocol::Path::CheckThumb);
    check.raw("uid", OnlineAccount::userCode().toLatin1().toPercentEncoding()).raw("id", m_id.toLatin1());
    QString error;
    // A URL that cannot be built gives an empty, failed reply, so both failures share the branch
    // below, each with its own message.
    const auto url = check.url(&error);
    const auto reply =
        url ? OnlineTransport::get(*url, OnlineTransport::Kind::Text) : OnlineTransport::Reply{};
    // A failed request clears the status, shows its message and then ends the dialog through the
    // host.
    if (!reply.ok) {
        setStatus(QString());
        p.message(url ? reply.error : error, Prompter::Icon::Warning);
        if (m_host.closeDialog)
            m_host.closeDialog();
        return;
    }
    // The body is trimmed so trailing whitespace does not break the comparison with the service's
    // keywords; only a false result ends the dialog.
    if (!compareAnswer(reply.body.trimmed()) && m_host.closeDialog)
        m_host.closeDialog();
}

// Fills the grid from the service; false when the comparison failed and the administrator should end.
bool AdminThumbTab::compareAnswer(const QByteArray& answer) {
    // Account problems are reported but return true, so the dialog stays open for the user to fix
    // them.
    Prompter& p = Prompter::current();
    if (answer == "INVALID" || answer == "NOTACTIVATED") {
        setStatus(QString());
        p.message(answer == "INVALID"
                      ? QStringLiteral("Invalid ZEMAb user. Please use the ZEMAb User Manager to "
                                       "create a valid user.")
                      : QStringLiteral("ZEMAb user not activated. Use the ZEMAb User Manager if you "
                                       "want to resend your activation link."));
        return true;
    }
    // The old grid pictures, selection frame, large picture and fetched files are dropped before
    // the new answer is used, so no stale place survives a second comparison.
    m_grid->clearAll();
    m_grid->hideFrame();
    m_large->clear();
    OnlineThumbs::removeTempFiles();
    // NOTFOUND means the movie has no images: the grid stays empty and place 0 is chosen for an
    // insert.
    if (answer != "NOTFOUND") {
        // The part before ## must be one to nine digits; for example, an answer of 12345##x gives
        // 12345. The number is only checked here, and the places are asked for separately.
        const QByteArray number = answer.left(answer.indexOf("##"));
        const bool numeric =
            !number.isEmpty() && number.size() <= 9 &&
            std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
        const OnlineThumbs::Places places =
            numeric ? OnlineThumbs::available(m_id, false) : OnlineThumbs::Places{};
        if (!places.ok) {
            setStatus(QString());
            p.message(numeric ? places.error
                              : QStringLiteral("The online service answered with an invalid image number."),
                      Prompter::Icon::Warning);
            return false;
        }
        // The status counts places from one, so place 0 shows as image 1. A single failed download
        // discards everything fetched so far and makes compare end the dialog.
        for (const int n : places.indexes) {
            setStatus(QStringLiteral("ZEMAb: Downloading image %1...").arg(n + 1));
            QString error;
            const QString mini = OnlineThumbs::fetchPair(m_id, n, &error);
            if (mini.isEmpty()) {
                setStatus(QString());
                p.message(error, Prompter::Icon::Warning);
                OnlineThumbs::removeTempFiles();
                m_grid->clearAll();
                return false;
            }
            m_grid->setPicture(n, mini);
        }
    }
    setStatus(QString());
    // Place 0 is chosen after every successful comparison, and confirming is allowed only when
    // there is a local thumbnail to send.
    chooseIndex(0);
    m_confirm->setEnabled(!m_local.isEmpty());
    m_grid->setFocus();
    return true;
}

void AdminThumbTab::cellClicked(int cell) {
    if (m_grid->selected() < 0)
        return; // nothing compared yet
    // Places stay without gaps: at most one empty place follows the filled ones.
    while (cell > 0 && !filled(cell - 1))
        --cell;
    // With places 0 to 2 filled, a click on 7 walks back through 6, 5 and 4 and stops at 3,
    // because place 2 is filled; a click on 1 stays on 1.
    chooseIndex(cell);
}

// Sets the mode from what is on disk: no full image at the place means an insert (I), otherwise a
// replace (U). The caption counts from one, so index 4 shows as # 05.
void AdminThumbTab::chooseIndex(int index) {
    m_index = index;
    m_grid->select(index);
    const QString nn = OnlineThumbs::twoDigits(index);
    const QString large = OnlineThumbs::tempFile(0, index);
    if (large.isEmpty()) {
        m_mode = u'I';
        m_confirm->setText(
            QStringLiteral("Confirm that you want to upload your local thumbnail to index # ") + nn);
        m_large->clear();
        m_onlineSize->clear();
        return;
    }
    m_mode = u'U';
    m_confirm->setText(QStringLiteral("Confirm that you want to replace index # ") + nn +
                       QStringLiteral(" with your local thumbnail"));
    OnlineThumbs::show(m_large, large, kThumbBox);
    // The size box shows the byte size of the fetched full image, not of the small version shown
    // in the grid.
    m_onlineSize->setText(QString::number(QFileInfo(large).size()));
}

// Runs the checks from cheapest to costliest: account and id, a fresh look at the local file
// against the service's rules, then the replace question, and only then the network.
void AdminThumbTab::upload() {
    Prompter& p = Prompter::current();
    if (OnlineAccount::userCode().isEmpty())
        return p.message(userIdMissing());
    if (m_id.isEmpty())
        return p.message(QStringLiteral("Without a local ZEMAb ID you can not upload thumbnails"));
    // The path is looked up again because the local file may have been edited since the tab was
    // shown.
    showLocal();
    // The service's rules are checked here, before anything is sent.
    if (const QString refused = OnlineThumbs::refusal(m_local); !refused.isEmpty())
        return p.message(refused, Prompter::Icon::Warning);
    if (m_mode == u'U' &&
        p.ask(QStringLiteral("This will replace an existing cover. Are you sure?"), Prompter::defaultTitle(),
              Prompter::Buttons::YesNo, Prompter::Icon::Question) != Prompter::Answer::Yes)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor on every return below, including the error return.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // The progress lambda forwards each step's status line to the host.
    const OnlineThumbs::Upload sent = OnlineThumbs::upload(m_id, m_index, m_local, m_mode == u'U',
                                                           [this](const QString& s) { setStatus(s); });
    setStatus(QString());
    if (!sent.ok)
        return p.message(sent.error, Prompter::Icon::Warning);
    // After success the place holds the uploaded copies, so the grid shows the written small
    // version, and chooseIndex finds a full image there and switches the mode to U.
    m_grid->setPicture(m_index, OnlineThumbs::tempFile(2, m_index));
    chooseIndex(m_index);
    // Unchecking the box disables the upload button through its toggled handler, so a second
    // upload needs a new confirmation.
    m_confirm->setChecked(false);
}

// The local editor opens only for an id that passes Thumbnails::isValidId; afterwards the path is
// looked up again and compare follows whether a thumbnail now exists.
void AdminThumbTab::editLocal() {
    if (m_id.isEmpty())
        return Prompter::current().message(QStringLiteral("ZEMAb ID is missing"));
    if (!Thumbnails::isValidId(m_id))
        return Prompter::current().message(QStringLiteral("ZEMAb ID must be numeric"));
    if (m_host.editLocal)
        m_host.editLocal();
    showLocal();
    m_compare->setEnabled(!m_local.isEmpty());
}

} // namespace kestrova
