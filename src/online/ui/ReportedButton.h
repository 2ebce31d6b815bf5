#pragma once

#include "store/Felrapport.h"

#include <QPushButton>

namespace kestrova {

// A push button of a window whose click runs a handler of the window through the error boundary,
// reported as "<window>_<name>_Click". Not a default button: Enter stays with the window's fields.
template <typename Owner>
QPushButton* reportedButton(Owner* owner, const QString& window, const char* name, const QString& caption,
                            void (Owner::*handler)()) {
    auto* b = new QPushButton(caption);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    connectReported(b, &QPushButton::clicked, owner,
                    window + u'_' + b->objectName() + QStringLiteral("_Click"),
                    [owner, handler] { (owner->*handler)(); });
    return b;
}

} // namespace kestrova
