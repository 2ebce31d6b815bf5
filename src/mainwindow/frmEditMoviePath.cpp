/*
 * A modal dialog that shows the collection's default movie path read-only and lets the user edit
 * one movie's own path, typed or picked with "...". The path field's text becomes the result only
 * when OK is pressed; Cancel leaves the path given to the constructor in place, so the static ask
 * always has a path to return. Browsing opens a file dialog near the current path and writes the
 * choice back into the field.
 */
#include "mainwindow/frmEditMoviePath.h"

#include "model/MovieFile.h"
#include "store/Felrapport.h"
#include "store/Paths.h"
#include "store/Prompter.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrova {

frmEditMoviePath::frmEditMoviePath(const QString& MoviePath, const QString& defaultMoviePath, QWidget* parent)
    : QDialog(parent), m_moviePath(MoviePath), m_default(defaultMoviePath) {
    setObjectName(QStringLiteral("frmEditMoviePath"));
    setWindowTitle(QStringLiteral("Edit movie path"));
    auto* form = new QFormLayout;
    m_defaultBox = new QLineEdit(defaultMoviePath);
    m_defaultBox->setObjectName(QStringLiteral("txtDefaultMoviePath"));
    m_defaultBox->setReadOnly(true);
    m_pathBox = new QLineEdit(MoviePath);
    m_pathBox->setObjectName(QStringLiteral("txtMoviePath"));
    // Selected so that typing replaces the whole old path at once; focus is given to this field at
    // the end of the constructor.
    m_pathBox->selectAll();
    auto* browse = new QPushButton(QStringLiteral("..."));
    browse->setObjectName(QStringLiteral("cmdBrowse"));
    auto* row = new QHBoxLayout;
    row->addWidget(m_pathBox, 1);
    row->addWidget(browse);
    form->addRow(QStringLiteral("Default movie path"), m_defaultBox);
    form->addRow(QStringLiteral("Movie path"), row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(buttons);
    // The width is fixed at 520 pixels, and the height is what the layout needs, so the two rows
    // and the buttons are never stretched.
    resize(520, sizeHint().height());
    connectReported(browse, &QPushButton::clicked, this, QStringLiteral("frmEditMoviePath_cmdBrowse_Click"),
                    &frmEditMoviePath::browse);
    // Only OK copies the field into m_moviePath. Cancel goes to reject without touching it, so
    // MoviePath() then still returns the constructor's path.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        m_moviePath = m_pathBox->text();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_pathBox->setFocus();
}

// Chooses a start folder and opens a file dialog there. A chosen file is passed through
// MovieFile::fromChosen, with the default path, before it replaces the field's text; cancelling
// the dialog leaves the field as it was.
void frmEditMoviePath::browse() {
    // An empty field, or no default path, starts the dialog at the default path, which may itself
    // be empty. Otherwise the field is resolved against the default and the dialog starts in that
    // file's folder.
    const QString start = m_pathBox->text().isEmpty() || m_default.isEmpty()
                              ? m_default
                              : Paths::folderOf(MovieFile::resolve(m_pathBox->text(), m_default));
    const QString chosen = Prompter::current().openFile(QStringLiteral("Select movie-file"), start,
                                                        {QStringLiteral("All files (*)")});
    if (!chosen.isEmpty())
        m_pathBox->setText(MovieFile::fromChosen(chosen, m_default));
}

// The exec result is not used: whether the user pressed OK or Cancel, the caller gets MoviePath(),
// which is the original path after Cancel.
QString frmEditMoviePath::ask(const QString& moviePath, const QString& defaultMoviePath, QWidget* parent) {
    frmEditMoviePath dialog(moviePath, defaultMoviePath, parent);
    dialog.exec();
    return dialog.MoviePath();
}

} // namespace kestrova
