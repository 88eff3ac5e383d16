/*
 * Turns the bytes of an icon file into images and builds a QIcon from them. The directory at the
 * front is walked entry by entry; an entry holding a PNG goes straight to Qt's decoder, any other
 * is rebuilt by dibImage as a bitmap file in memory, decoded, and given its mask as transparency.
 * An entry that cannot be read is left out, so one bad image does not cost the others.
 */
#include "platform/qt/Icons.h"

#include <QFile>
#include <QtEndian>

namespace platform::qt {

namespace {

quint32 u32(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(b.constData() + at));
}
quint16 u16(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(b.constData() + at));
}

// One image in the icon's device-independent bitmap form: colour rows, then the mask.
QImage dibImage(const QByteArray& file, qsizetype offset, qsizetype size) {
    // The fixed header is 40 bytes, and the reads below reach up to byte 35, so a shorter block is
    // refused first.
    if (size < 40 || offset + size > file.size()) return {};
    const QByteArray dib = file.mid(offset, size);
    const quint32 headerSize = u32(dib, 0);
    const qint32 width = static_cast<qint32>(u32(dib, 4));
    const qint32 doubled = static_cast<qint32>(u32(dib, 8));
    const quint16 bits = u16(dib, 14);
    const quint32 used = u32(dib, 32);
    // The stored height counts colour rows and mask rows together, so it must be even: 64 stands
    // for an image 32 pixels high. Zero or negative sizes are refused.
    if (headerSize < 40 || width <= 0 || doubled <= 0 || doubled % 2) return {};
    const qint32 height = doubled / 2;
    // Up to 8 bits a pixel there is a palette, and a count of 0 means the full one: 8 bits give
    // 256 entries of 4 bytes, so the pixels start 1024 bytes after the header.
    const quint32 colours = bits <= 8 ? (used ? used : (1u << bits)) : 0;
    const qsizetype pixelsAt = headerSize + colours * 4;
    // Rows are padded to 4 bytes: 48 pixels at 24 bits take 144 bytes, and the mask row at one bit
    // a pixel takes 8.
    const qsizetype colourStride = ((qsizetype(width) * bits + 31) / 32) * 4;
    const qsizetype maskStride = ((qsizetype(width) + 31) / 32) * 4;
    const qsizetype maskAt = pixelsAt + colourStride * height;
    // Only the colour rows must be complete here; a short mask is dealt with below by leaving the
    // image opaque.
    if (maskAt > dib.size()) return {};

    // As a bitmap file of its own: a file header, the header with the true height, the rest.
    QByteArray bmp;
    bmp.reserve(14 + maskAt);
    bmp.append("BM", 2);
    const quint32 fileSize = static_cast<quint32>(14 + maskAt);
    const quint32 dataAt = static_cast<quint32>(14 + pixelsAt);
    bmp.append(reinterpret_cast<const char*>(&fileSize), 4);   // little-endian hosts only
    bmp.append(QByteArray(4, '\0'));
    bmp.append(reinterpret_cast<const char*>(&dataAt), 4);
    QByteArray info = dib.left(maskAt);
    // The header still has the doubled height; unless it is halved the decoder would look for
    // twice as many colour rows.
    qToLittleEndian<qint32>(height, reinterpret_cast<uchar*>(info.data() + 8));
    qToLittleEndian<quint32>(0, reinterpret_cast<uchar*>(info.data() + 20));   // image size
    bmp.append(info);
    QImage image = QImage::fromData(bmp, "BMP");
    if (image.isNull()) return {};

    // An alpha channel delivered by the decoder already carries the transparency, so the mask is
    // not applied on top.
    if (bits == 32 && image.hasAlphaChannel()) return image;
    image = image.convertToFormat(QImage::Format_ARGB32);
    if (maskAt + maskStride * height <= dib.size()) {
        for (qint32 y = 0; y < height; ++y) {
            // Mask rows are stored bottom up, so image row 0 reads the last one. The leftmost
            // pixel is the highest bit: x = 10 is bit 0x20 of byte 1.
            const uchar* row = reinterpret_cast<const uchar*>(dib.constData()) + maskAt +
                               maskStride * (height - 1 - y);
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (qint32 x = 0; x < width; ++x)
                if (row[x / 8] & (0x80 >> (x % 8))) line[x] = qRgba(0, 0, 0, 0);
        }
    }
    return image;
}

}  // namespace

QList<QImage> iconImages(const QByteArray& file) {
    QList<QImage> images;
    // The six-byte file header must have 0 and then 1, the type for icons; cursor files have 2 and
    // yield an empty list.
    if (file.size() < 6 || u16(file, 0) != 0 || u16(file, 2) != 1) return images;
    const int count = u16(file, 4);
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = 6 + 16 * i;
        // A directory cut short ends the walk, and the images found so far are kept.
        if (entry + 16 > file.size()) break;
        const qsizetype size = u32(file, entry + 8);
        const qsizetype offset = u32(file, entry + 12);
        if (offset < 0 || size <= 0 || offset + size > file.size()) continue;
        QImage image;
        if (file.mid(offset, 8) == QByteArray("\x89PNG\r\n\x1a\n", 8))
            image = QImage::fromData(file.mid(offset, size), "PNG");
        else
            image = dibImage(file, offset, size);
        if (!image.isNull()) images.append(image);
    }
    return images;
}

QIcon pictureIcon(const QString& name) {
    const QString path = QStringLiteral(":/pictures/") + name;
    if (!name.endsWith(QLatin1String(".ico"), Qt::CaseInsensitive)) return QIcon(path);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QIcon icon;
    // Each size is added separately, so QIcon can choose the best match for the size being drawn.
    for (const QImage& image : iconImages(f.readAll())) icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

}  // namespace platform::qt
