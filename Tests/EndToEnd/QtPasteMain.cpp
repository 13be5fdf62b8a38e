// Pastes the clipboard's picture as a Qt program does (QClipboard::image()), on the display DISPLAY
// names: `orrilo-test-qt-paste OUTPUT` writes its pixels to OUTPUT as "orrilo-raw WIDTH HEIGHT 4
// STRIDE\n" and then the RGBA rows. Exit status 0 when a picture came, 2 when none did, 1 when the
// output could not be written.

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    if (argc < 2)
        return 1;
    const QImage image = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGBA8888);
    if (image.isNull())
        return 2;
    QFile output(QString::fromLocal8Bit(argv[1]));
    if (!output.open(QIODevice::WriteOnly))
        return 1;
    output.write(QStringLiteral("orrilo-raw %1 %2 4 %3\n")
                     .arg(image.width())
                     .arg(image.height())
                     .arg(image.bytesPerLine())
                     .toLatin1());
    output.write(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    return output.flush() ? 0 : 1;
}
