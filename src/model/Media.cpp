/*
 * Empties and refills the MediaTyp, MediaFil and MediaCodec tables with bound inserts, and Medium
 * reads each of them back ordered by name.
 */
#include "model/Media.h"

#include "store/Database.h"

namespace kestrova {

// Each clear returns the number of rows deleted; the inserts drop the execute result, so a failed
// insert is not reported to the caller.
int Media::ClearMediaType() {
    return m_db->execute(QStringLiteral("DELETE * FROM MediaTyp"));
}
int Media::ClearMediaFile() {
    return m_db->execute(QStringLiteral("DELETE * FROM MediaFil"));
}
int Media::ClearMediaCodec() {
    return m_db->execute(QStringLiteral("DELETE * FROM MediaCodec"));
}

void Media::InsertMediaType(qint32 id, const QString& name) {
    m_db->execute(QStringLiteral("INSERT INTO MediaTyp(metID,metNamn) VALUES (?,?)"), {id, name});
}

void Media::InsertMediaFile(qint32 id, const QString& name) {
    m_db->execute(QStringLiteral("INSERT INTO MediaFil(mefID,mefNamn) VALUES (?,?)"), {id, name});
}

void Media::InsertMediaCodec(qint32 id, const QString& name) {
    m_db->execute(QStringLiteral("INSERT INTO MediaCodec(mecID,mecNamn) VALUES (?,?)"), {id, name});
}

// The three readers name their tables directly rather than going through a lookup descriptor.
QueryResult Medium::HämtaMediaTyp() {
    return m_db->query(QStringLiteral("SELECT * FROM MediaTyp ORDER BY MetNamn"));
}
QueryResult Medium::HämtaMediaFil() {
    return m_db->query(QStringLiteral("SELECT * FROM MediaFil ORDER BY MefNamn"));
}
QueryResult Medium::HämtaMediaCodec() {
    return m_db->query(QStringLiteral("SELECT * FROM MediaCodec ORDER BY MecNamn"));
}

} // namespace kestrova
