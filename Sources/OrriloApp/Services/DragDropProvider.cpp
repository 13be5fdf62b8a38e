#include "Services/DragDropProvider.h"

#include "OrriloPlatform/Desktop/Workspace.h"
#include "OrriloPlatform/Desktop/X11TimestampGuard.h"
#include "OrriloPlatform/Files/FileAttributes.h"
#include "OrriloPlatform/Files/PathEncoding.h"
#include "OrriloPlatform/Imaging/ImageLoader.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QUrl>

namespace DragDropProvider {
namespace {

constexpr int imageSide = 64;

// Remembers the window and point of the application's last mouse press or move, the event a drag
// grows out of.
class CurrentMouseEvent : public QObject
{
public:
    static CurrentMouseEvent& instance()
    {
        static auto* tracker = [] {
            auto* created = new CurrentMouseEvent;
            qApp->installEventFilter(created);
            return created;
        }();
        return *tracker;
    }

    QPointer<QWidget> window;
    QPoint pointInWindow;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove) {
            if (auto* widget = qobject_cast<QWidget*>(watched)) {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                if (event->type() == QEvent::MouseButtonPress || mouse->buttons().testFlag(Qt::LeftButton)) {
                    window = widget->window();
                    pointInWindow = window->mapFromGlobal(mouse->globalPosition().toPoint());
                }
            }
        }
        return false;
    }
};

// The dragged files' images laid out around the point: the first centred, the others offset.
QPixmap composedDragPixmap(const QStringList& paths, QPoint* hotSpot)
{
    const int count = int(paths.size());
    const QPoint lastOffset = imageOffset(count - 1);
    const int width = imageSide + lastOffset.x();
    const int height = imageSide - lastOffset.y();
    QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    // Drawn back to front so the first file lies on top.
    for (int i = count - 1; i >= 0; --i) {
        const QPoint offset = imageOffset(i);
        const QImage image = dragImage(paths[i]);
        const QPoint topLeft(offset.x() + (imageSide - image.width()) / 2,
                             -lastOffset.y() + offset.y() + (imageSide - image.height()) / 2);
        painter.drawImage(topLeft, image);
    }
    painter.end();
    *hotSpot = QPoint(imageSide / 2, -lastOffset.y() + imageSide / 2);
    return QPixmap::fromImage(canvas);
}

} // namespace

QImage dragImage(const QString& path)
{
    if (const auto loaded = ImageLoader::loadFitting(path, QSize(imageSide, imageSide)))
        return loaded->image.scaled(imageSide, imageSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return Workspace::iconForFile(path).pixmap(imageSide, imageSide).toImage();
}

QPoint imageOffset(int index)
{
    const int shift = 4 * std::min(std::max(index, 0), 4);
    // Along x to the right and, as on screen, upwards.
    return QPoint(shift, -shift);
}

QMimeData* mimeDataFor(const QStringList& filePaths)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : filePaths)
        urls.append(PathEncoding::fileUrl(path));
    data->setUrls(urls);
    return data;
}

std::optional<DragContext> resolveDragContext()
{
    CurrentMouseEvent& current = CurrentMouseEvent::instance();
    if (current.window && current.window->isVisible())
        return DragContext{current.window, current.pointInWindow};
    const QPoint mouse = QCursor::pos();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->frameGeometry().contains(mouse))
            return DragContext{window, window->mapFromGlobal(mouse)};
    if (QWidget* active = QApplication::activeWindow())
        return DragContext{active, active->mapFromGlobal(mouse)};
    return std::nullopt;
}

bool beginDraggingSession(const QList<ScreenshotItem>& items, std::function<void()> onSessionEnded)
{
    QStringList paths;
    for (const ScreenshotItem& item : items)
        if (FileAttributes::exists(item.fileURL))
            paths.append(item.fileURL);
    if (paths.isEmpty())
        return false;
    const auto context = resolveDragContext();
    if (!context || !context->window)
        return false;

    QPointer<QWidget> source = context->window;
    // QDrag::exec runs its own loop until the drop: start it after the caller has returned.
    QTimer::singleShot(0, source, [source, paths, onSessionEnded = std::move(onSessionEnded)] {
        auto* drag = new QDrag(source);
        drag->setMimeData(mimeDataFor(paths));
        // For drop targets that ask for the files with a time of their own making; the data goes
        // with the drag, which Qt deletes once the drop is served.
        X11TimestampGuard::setOutgoingDrag(drag->mimeData());
        QPoint hotSpot;
        drag->setPixmap(composedDragPixmap(paths, &hotSpot));
        drag->setHotSpot(hotSpot);
        // Copy only, whatever modifier keys are held.
        drag->exec(Qt::CopyAction, Qt::CopyAction);
        // Qt deletes the drag itself, once the receiving program has read the dropped files (on
        // X11 that comes after exec returns): deleting it here would hand the receiver nothing.
        if (onSessionEnded)
            QTimer::singleShot(0, qApp, onSessionEnded);
    });
    return true;
}

} // namespace DragDropProvider
