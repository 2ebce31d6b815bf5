#pragma once

#include <QString>
#include <QStringList>

namespace kestrova {

// The media names the detail pane's enabling rules compare against, in one place.
namespace MediaRules {

inline const QString VHS = QStringLiteral("VHS");
inline const QString DVD = QStringLiteral("DVD");

// Media whose file type and codec can be chosen; the codec also for "DVD".
inline const QStringList& fileMedia() {
    static const QStringList names{QStringLiteral("CD-R"),    QStringLiteral("CD-RW"),
                                   QStringLiteral("DVD-R"),   QStringLiteral("DVD+R"),
                                   QStringLiteral("DVD-R/W"), QStringLiteral("DVD+R/W"),
                                   QStringLiteral("DVD-RAM"), QStringLiteral("Harddisk"),
                                   QStringLiteral("Other"),   QStringLiteral("DVDR")};
    return names;
}
inline bool hasFileType(const QString& media) {
    return fileMedia().contains(media);
}
inline bool hasCodec(const QString& media) {
    return media == DVD || fileMedia().contains(media);
}

// Rewritable media may hold a tape recording's data too: choosing them leaves the tape fields alone.
inline bool keepsTapeFields(const QString& media) {
    static const QStringList names{QStringLiteral("Harddisk"), QStringLiteral("CD-RW"),
                                   QStringLiteral("DVD-R/W"), QStringLiteral("DVD+R/W"),
                                   QStringLiteral("Other")};
    return names.contains(media);
}
inline bool hasRegion(const QString& media) {
    return media.startsWith(DVD);
}

} // namespace MediaRules

} // namespace kestrova
