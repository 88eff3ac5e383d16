// The windows' pictures as the toolkit reads them: the GIF pictures with its own reader,
// the icon files with the program's (the toolkit's stops at 256 pixels).

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTest>

#include "GuiTestMain.h"
#include "platform/qt/Icons.h"

namespace {

// Reads the pictures built into the program's resources and checks their sizes, frames and
// transparency. GIF files go through Qt's own reader, and one is also checked byte by byte; icon
// files go through iconImages, which must give no images for data that is no icon file. resource
// returns an empty array when a file cannot be opened, so a missing GIF fails its signature check.
QByteArray resource(const QString& name) {
    QFile f(QStringLiteral(":/pictures/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class PicturesTest : public QObject {
    Q_OBJECT

private slots:
    void gifPictures_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("the small TV window's picture") << "form2.gif" << QSize(100, 91);
        QTest::newRow("the start-up window's logo") << "image1.gif" << QSize(126, 77);
    }

    void gifPictures() {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QCOMPARE(resource(name).left(6), QByteArray("GIF89a"));
        QFile file(QStringLiteral(":/pictures/") + name);
        QImageReader reader(&file, "gif");
        QCOMPARE(reader.imageCount(), 1);
        QCOMPARE(reader.size(), size);
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(image.size(), size);
        // The one frame has been read by now, so anything still readable would be another.
        QVERIFY2(!reader.canRead(), "a second frame");
    }

    void theLogoHas256ColoursAnd255IsTransparent() {
        // The logical screen's flags: a global colour table of 2^(n+1) entries.
        const QByteArray bytes = resource("image1.gif");
        // The signature takes 6 bytes and the screen descriptor 7, so the flags at byte 10 are
        // there to read.
        QVERIFY(bytes.size() > 13);
        const auto flags = static_cast<unsigned char>(bytes[10]);
        QVERIFY(flags & 0x80);
        // The low three bits hold n: with 7, 2 << 7 is 256.
        QCOMPARE(2 << (flags & 7), 256);
        // The frame's graphic control: transparency on, colour 255.
        const int control = bytes.indexOf(QByteArray("\x21\xF9\x04", 3));
        // The block is 8 bytes long: three of introducer, label and size, the flags at +3, two of
        // delay, the transparent index at +6 and a terminator.
        QVERIFY2(control > 0 && control + 8 <= bytes.size(), "no graphic control before the frame");
        QVERIFY(bytes[control + 3] & 1);
        QCOMPARE(static_cast<unsigned char>(bytes[control + 6]), 255);

        // As drawn: see-through where colour 255 stands, drawn elsewhere.
        QFile file(QStringLiteral(":/pictures/image1.gif"));
        const QImage image = QImageReader(&file, "gif").read();
        int clear = 0, drawn = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const int alpha = qAlpha(image.pixel(x, y));
                clear += alpha == 0;
                drawn += alpha == 255;
            }
        QVERIFY2(clear > 0, "nothing is see-through");
        // For 126 by 77 pixels that is more than 2425 of 9702.
        QVERIFY2(drawn > image.width() * image.height() / 4, "hardly anything is drawn");
        // The two counts add up to the whole picture only if no pixel is partly transparent.
        QCOMPARE(clear + drawn, image.width() * image.height());
    }

    void iconFilesAreReadWithTheirMasks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("start-up window") << "startup.ico" << QSize(591, 341);
        QTest::newRow("TV windows and the tray") << "tv.ico" << QSize(64, 58);
        QTest::newRow("large window's picture") << "form1.ico" << QSize(32, 32);
    }

    void iconFilesAreReadWithTheirMasks() {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        const QList<QImage> images = platform::qt::iconImages(resource(name));
        QCOMPARE(images.size(), 1);
        QCOMPARE(images[0].size(), size);
        // The mask makes some pixels transparent and leaves most of them drawn.
        int clear = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) clear += qAlpha(images[0].pixel(x, y)) == 0;
        QVERIFY(clear > 0);
        // For the 32 by 32 picture, fewer than 768 of its 1024 pixels may be clear.
        QVERIFY(clear < size.width() * size.height() * 3 / 4);
    }

    void whatIsNoIconFileGivesNoImages() {
        QVERIFY(platform::qt::iconImages(resource("image1.gif")).isEmpty());
        // An icon header that announces one picture and then ends. The length is given because the
        // bytes contain NULs, at which a plain string would stop.
        QVERIFY(platform::qt::iconImages(QByteArray("\0\0\1\0\1\0", 6)).isEmpty());
        QVERIFY(platform::qt::iconImages(QByteArray()).isEmpty());
    }
};

SOLVANE_GUI_TEST_MAIN(PicturesTest)
#include "test_pictures.moc"
