#pragma once

#include <QByteArray>
#include <QString>

namespace kestrova {

// The size, depth and type of a picture read from its first bytes, without decoding it: PNG, GIF, BMP
// and JPEG. The JPEG marker walk is bounded by the data read; one that would run past it or stand
// still leaves the type unknown.
class CImageInfo {
public:
    enum Type { Unknown = 0, Gif = 1, Jpg = 2, Png = 3, Bmp = 4 };

    // Reads the first 65,536 bytes of the file; false (type unknown) when it cannot be read.
    bool ReadImageInfo(const QString& sFileName);
    // The same for bytes already in memory.
    void readBytes(const QByteArray& data);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Depth() const { return m_depth; }
    int ImageType() const { return m_type; }
    // "gif", "jpg", "png" or "bmp"; empty when unknown.
    QString extension() const;

    static constexpr qint64 kHeaderBytes = 65536;

private:
    void reset();
    bool readPng(const QByteArray& d);
    bool readJpeg(const QByteArray& d);

    int m_width = 0;
    int m_height = 0;
    int m_depth = 0;
    int m_type = Unknown;
};

} // namespace kestrova
