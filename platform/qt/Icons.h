#pragma once
// Icon files of the definitions, read at every size they hold (the toolkit's own reader
// stops at 256 pixels).

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QString>

namespace platform::qt {

// The images of an icon file's bytes, each with its mask as transparency; empty when the
// bytes are no icon file.
QList<QImage> iconImages(const QByteArray& file);

// The icon of a picture resource (":/pictures/<name>"); icon files through iconImages.
QIcon pictureIcon(const QString& name);

}  // namespace platform::qt
