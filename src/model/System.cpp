/*
 * Loads the System table's row 1 into System's captions, address and folders, writes them back,
 * and hands version handling to the store's version functions. GetSystemParams should run before
 * SaveSystemParams, because saving writes every column from whatever the object holds.
 */
#include "model/System.h"

#include "store/CollectionVersion.h"
#include "store/Database.h"

namespace kestrova {

// Trims first, then appends "/" only to a non-empty text that lacks both separators: " covers "
// becomes "covers/", while "D:\movies\" stays as it is.
QString System::folder(const QString& path) {
    QString p = path.trimmed();
    if (!p.isEmpty() && !p.endsWith(u'/') && !p.endsWith(u'\\'))
        p += u'/';
    return p;
}

bool System::GetSystemParams() {
    if (!m_db->isOpen()) {
        // With no open database only the captions are set; the address and folders keep their
        // current values.
        for (int i = 0; i < 6; ++i)
            m_captions[size_t(i)] = QStringLiteral("Custom %1").arg(i + 1);
        return false;
    }
    const QueryResult r = m_db->query(QStringLiteral("SELECT * FROM System WHERE SysID=1"));
    if (r.isEmpty())
        return false;
    for (int i = 0; i < 6; ++i)
        m_captions[size_t(i)] = r.text(QStringLiteral("sysCustom%1Caption").arg(i + 1), 0);
    m_alternativeZEMAURL = r.text(QStringLiteral("sysAlternativeZEMAURL"), 0);
    m_defaultCoverPath = folder(r.text(QStringLiteral("sysDefaultCoverPath"), 0));
    m_defaultMoviePath = folder(r.text(QStringLiteral("sysDefaultMoviePath"), 0));
    return true;
}

bool System::SaveSystemParams() {
    m_db->execute(
        QStringLiteral("UPDATE System SET sysCustom1Caption=?,sysCustom2Caption=?,sysCustom3Caption=?,"
                       "sysCustom4Caption=?,sysCustom5Caption=?,sysCustom6Caption=?,"
                       "sysAlternativeZEMAURL=?,sysDefaultCoverPath=?,sysDefaultMoviePath=? WHERE SysID=1"),
        {m_captions[0], m_captions[1], m_captions[2], m_captions[3], m_captions[4], m_captions[5],
         m_alternativeZEMAURL, m_defaultCoverPath, m_defaultMoviePath});
    return true;
}

bool System::HämtaVersionsNr(QString& version) {
    return kestrova::HämtaVersionsNr(*m_db, version);
}

void System::SparaVersionsNr() {
    kestrova::SparaVersionsNr(*m_db);
}

} // namespace kestrova
