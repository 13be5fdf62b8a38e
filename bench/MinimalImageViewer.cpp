// The yardstick for the editor's first paint: the least a Qt program does to show an image, at 100 %
// in a scroll area, in a window of the editor's opening size. Prints the monotonic clock (in
// nanoseconds) at the moment it starts reading the file, after the application is set up.
//
//   minimal_image_viewer <image>
#include <QApplication>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>

#include <cstdio>
#include <ctime>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc < 2)
        return 2;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stdout);

    QImageReader reader(QString::fromLocal8Bit(argv[1]));
    reader.setAllocationLimit(0);
    auto* label = new QLabel;
    label->setPixmap(QPixmap::fromImage(reader.read()));
    QScrollArea area;
    area.setWidget(label);
    area.setWindowTitle(QStringLiteral("Minimal viewer"));
    area.resize(1080, 760);
    area.show();
    return application.exec();
}
