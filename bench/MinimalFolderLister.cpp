// The yardstick for watching a folder without its change events: the least a Qt program does to
// look at a folder every 5 s, listing its files with each entry's kind.
//
//   minimal_folder_lister <folder>
#include <QCoreApplication>
#include <QDirIterator>
#include <QTimer>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QString folder = application.arguments().value(1);
    qint64 files = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        files = 0;
        QDirIterator entries(folder, QDir::Files | QDir::NoDotAndDotDot);
        while (entries.hasNext()) {
            entries.next();
            ++files;
        }
    });
    timer.start(5000);
    return application.exec();
}
