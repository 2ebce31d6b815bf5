/*
 * A small modal dialog for one actor's role in one movie. The movie and actor names are shown
 * read-only, and only the role field can be edited. After OK, the caller reads Role(), which trims
 * the text.
 */
#include "mainwindow/frmEditRole.h"

#include "TextIds.h"
#include "mainwindow/Icons.h"
#include "mainwindow/WindowFit.h"
#include "store/TextTable.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace kestrova {

frmEditRole::frmEditRole(const QString& movie, const QString& actor, const QString& role, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmEditRole"));
    setWindowIcon(Icons::windowIcon());
    setWindowTitle(QStringLiteral("Edit role"));
    // Builds each named line edit with its text and read-only flag. The two display fields are
    // passed straight into the form, and the editable one is kept in m_role.
    const auto box = [](const QString& name, const QString& text, bool readOnly) {
        auto* e = new QLineEdit(text);
        e->setObjectName(name);
        e->setReadOnly(readOnly);
        return e;
    };
    m_role = box(QStringLiteral("txtRole"), role, false);
    // The role is limited to 255 characters as it is typed.
    m_role->setMaxLength(255);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Movie"), box(QStringLiteral("txtMovie"), movie, true));
    form->addRow(QStringLiteral("Actor"), box(QStringLiteral("txtActor"), actor, true));
    form->addRow(QStringLiteral("Role"), m_role);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setText(HämtaText(Txt::Cancel));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    setMinimumWidth(380);
    // Runs after setMinimumWidth, so the title fit starts from at least 380 pixels.
    WindowFit::fitTitle(*this);
    m_role->setFocus();
    m_role->selectAll();
}

// Trims spaces at both ends, so "  Hero " comes back as "Hero". A field holding only spaces gives
// an empty string.
QString frmEditRole::Role() const {
    return m_role->text().trimmed();
}

} // namespace kestrova
