// The yardstick for showing a new screenshot: the least a Qt program does to show each new PNG file
// of a folder, as soon as its writer closes it (inotify), scaled into a 232 x 232 window at the top
// left of the screen, "Minimal watcher".
//
//   minimal_screenshot_watcher <folder>
#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QSocketNotifier>
#include <QWidget>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

class Watcher : public QWidget
{
public:
    explicit Watcher(const QString& folder) : m_folder(folder)
    {
        setWindowTitle(QStringLiteral("Minimal watcher"));
        setGeometry(12, 12, 232, 232);
        m_descriptor = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        ::inotify_add_watch(m_descriptor, QFile::encodeName(folder).constData(), IN_CLOSE_WRITE);
        auto* notifier = new QSocketNotifier(m_descriptor, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this] { readEvents(); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (m_image.isNull())
            return;
        QRect frame(QPoint(), m_image.size().scaled(size(), Qt::KeepAspectRatio));
        frame.moveCenter(rect().center());
        painter.drawImage(frame, m_image);
    }

private:
    void readEvents()
    {
        alignas(inotify_event) char buffer[16 * 1024];
        const ssize_t count = ::read(m_descriptor, buffer, sizeof buffer);
        QString newest;
        for (ssize_t offset = 0; offset + ssize_t(sizeof(inotify_event)) <= count;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            if (event->len > 0 && QFile::decodeName(event->name).endsWith(QLatin1String(".png")))
                newest = m_folder + QLatin1Char('/') + QFile::decodeName(event->name);
            offset += ssize_t(sizeof(inotify_event)) + ssize_t(event->len);
        }
        if (newest.isEmpty())
            return;
        QImageReader reader(newest);
        const QImage image = reader.read();
        if (image.isNull())
            return;
        m_image = image.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        update();
    }

    QString m_folder;
    int m_descriptor = -1;
    QImage m_image;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc < 2)
        return 2;
    Watcher watcher(QString::fromLocal8Bit(argv[1]));
    watcher.show();
    return application.exec();
}
