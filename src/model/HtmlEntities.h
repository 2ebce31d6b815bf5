#pragma once

#include <QString>

namespace kestrova {

// "&amp;" and the numeric references "&#33;" to "&#255;" to their Windows-1252 characters; "&#160;"
// becomes a plain space. The replacements run over the whole text one after another ("&amp;" first,
// then the codes in ascending order), so "&amp;#233;" also ends as "é". Other references stay.
QString DecodeHtmlEntities(const QString& text);

} // namespace kestrova
