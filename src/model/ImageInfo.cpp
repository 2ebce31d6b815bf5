/*
 * Identifies PNG, GIF, BMP and JPEG data by their leading bytes and reads size and depth from
 * fixed header offsets or, for JPEG, from a marker walk. An unknown result is always reset to zero
 * width, height and depth.
 */
#include "model/ImageInfo.h"

#include <QFile>

namespace kestrova {

namespace {

// Out-of-range reads give 0, so short data yields zeros.
int byteAt(const QByteArray& d, qsizetype i) {
    return i >= 0 && i < d.size() ? quint8(d[i]) : 0;
}
int bigEndian16(const QByteArray& d, qsizetype i) {
    return byteAt(d, i) << 8 | byteAt(d, i + 1);
}
int littleEndian16(const QByteArray& d, qsizetype i) {
    return byteAt(d, i + 1) << 8 | byteAt(d, i);
}

// Markers without a frame size of their own; the first other marker is a start of frame.
bool skippedMarker(int m) {
    // Everything up to 0xBF, plus 0xC4, 0xC8, 0xCC and 0xD0 upward, is skipped, leaving the other
    // 0xC0 to 0xCF markers as frame headers.
    return m <= 191 || m == 196 || m == 200 || m == 204 || m >= 208;
}

} // namespace

void CImageInfo::reset() {
    m_width = m_height = m_depth = 0;
    m_type = Unknown;
}

bool CImageInfo::ReadImageInfo(const QString& sFileName) {
    reset();
    QFile f(sFileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    readBytes(f.read(kHeaderBytes));
    return m_type != Unknown;
}

void CImageInfo::readBytes(const QByteArray& data) {
    reset();
    const QByteArray d = data.left(kHeaderBytes);
    if (d.size() >= 3 && byteAt(d, 0) == 137 && d[1] == 'P' && d[2] == 'N') {
        if (d.size() >= 26 && readPng(d))
            m_type = Png;
    } else if (d.startsWith("GIF")) {
        if (d.size() >= 11) {
            m_width = littleEndian16(d, 6);
            m_height = littleEndian16(d, 8);
            // The low three bits of the packed field give bits per pixel minus one, so 0xF7 gives
            // 8.
            m_depth = (byteAt(d, 10) & 7) + 1;
            m_type = Gif;
        }
    } else if (d.startsWith("BM")) {
        if (d.size() >= 29) {
            m_width = littleEndian16(d, 18);
            m_height = littleEndian16(d, 22);
            m_depth = byteAt(d, 28);
            m_type = Bmp;
        }
    } else if (readJpeg(d)) {
        m_type = Jpg;
    }
    if (m_type == Unknown)
        reset();
}

bool CImageInfo::readPng(const QByteArray& d) {
    // Reads the low two bytes of IHDR's four-byte width and height; depth is bits per sample times
    // samples, so 8-bit colour type 6 (RGBA) gives 32.
    m_width = bigEndian16(d, 18);
    m_height = bigEndian16(d, 22);
    const int bits = byteAt(d, 24);
    switch (byteAt(d, 25)) {
    case 0:
        m_depth = bits;
        break;
    case 2:
        m_depth = 3 * bits;
        break;
    case 3:
        m_depth = 8;
        break;
    case 4:
        m_depth = 2 * bits;
        break;
    case 6:
        m_depth = 4 * bits;
        break;
    default:
        return false;
    }
    return true;
}

bool CImageInfo::readJpeg(const QByteArray& d) {
    // The signature must start within the first 65,526 bytes; p then points at the second 0xFF,
    // the marker after the start-of-image one.
    const qsizetype start = d.left(65524 + 2).indexOf(QByteArray("\xFF\xD8\xFF", 3));
    if (start < 0)
        return false;
    qsizetype p = start + 2;
    // Each step must move forward and stay inside the data; anything else is not a JPEG we can read.
    while (p + 1 < d.size()) {
        if (byteAt(d, p) != 0xFF)
            return false;
        const int marker = byteAt(d, p + 1);
        if (marker == 0xFF) {
            ++p; // fill byte
            continue;
        }
        if (!skippedMarker(marker)) {
            // A frame header holds length, precision, height, width and component count at offsets
            // 2, 4, 5, 7 and 9; three components give depth 24.
            if (p + 9 >= d.size())
                return false;
            m_height = bigEndian16(d, p + 5);
            m_width = bigEndian16(d, p + 7);
            m_depth = byteAt(d, p + 9) * 8;
            return true;
        }
        const bool standalone = marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
        const int length = standalone ? 0 : bigEndian16(d, p + 2);
        // A length below 2 is refused, so each segment advances p by at least four bytes and the
        // loop cannot stall.
        if (!standalone && (p + 3 >= d.size() || length < 2))
            return false;
        p += 2 + length;
    }
    return false;
}

QString CImageInfo::extension() const {
    switch (m_type) {
    case Gif:
        return QStringLiteral("gif");
    case Jpg:
        return QStringLiteral("jpg");
    case Png:
        return QStringLiteral("png");
    case Bmp:
        return QStringLiteral("bmp");
    default:
        return {};
    }
}

} // namespace kestrova
