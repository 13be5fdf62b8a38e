#include "OrriloPlatform/Windows/QuickLookPanel.h"

#include "OrriloPlatform/Desktop/Workspace.h"
#include "OrriloPlatform/Imaging/ImageLoader.h"
#include "OrriloPlatform/Windows/WindowActivation.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QThreadPool>

#include <cmath>
#include <utility>

namespace {

QPointer<QuickLookPanel>& sharedInstance()
{
    static QPointer<QuickLookPanel> panel;
    return panel;
}

constexpr int iconSide = 128;
constexpr int margin = 16;
const QSize smallestFrame(420, 320);

// Where the picture goes in a window of this size: at most its own size in points, smaller to fit.
QRectF pictureFrame(const QImage& image, QSizeF pointSize, QRect content)
{
    QSizeF target = pointSize.isValid() ? pointSize : QSizeF(image.size());
    if (target.width() > content.width() || target.height() > content.height())
        target.scale(content.size(), Qt::KeepAspectRatio);
    QRectF frame(QPointF(), target);
    frame.moveCenter(QRectF(content).center());
    return frame;
}

// The picture in the pixels of the frame it is drawn in, so that drawing it scales nothing.
QImage atFrameSize(const QImage& image, QSizeF pointSize, QRect content, qreal devicePixelRatio)
{
    const QSize pixels = (pictureFrame(image, pointSize, content).size() * devicePixelRatio).toSize();
    if (pixels.isEmpty())
        return QImage();
    QImage fitted =
        pixels == image.size() ? image : image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (devicePixelRatio != 1.0)
        fitted.setDevicePixelRatio(devicePixelRatio);
    return fitted;
}

} // namespace

QuickLookPanel* QuickLookPanel::sharedPanel()
{
    QPointer<QuickLookPanel>& panel = sharedInstance();
    if (!panel)
        panel = new QuickLookPanel();
    return panel;
}

bool QuickLookPanel::sharedPanelExists() { return !sharedInstance().isNull(); }

QuickLookPanel::QuickLookPanel(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(200, 150);
}

QuickLookPanel::~QuickLookPanel()
{
    // A read under way finds the panel gone and its result is dropped.
    ++*m_latestLoad;
}

void QuickLookPanel::setDataSource(DataSource dataSource) { m_dataSource = std::move(dataSource); }

void QuickLookPanel::setCurrentPreviewItemIndex(int index)
{
    m_currentIndex = index;
    showCurrentItem();
}

void QuickLookPanel::reloadData() { showCurrentItem(); }

int QuickLookPanel::itemCount() const
{
    return m_dataSource.numberOfPreviewItems ? m_dataSource.numberOfPreviewItems() : 0;
}

void QuickLookPanel::showCurrentItem()
{
    std::optional<QString> path;
    if (m_currentIndex >= 0 && m_currentIndex < itemCount() && m_dataSource.previewItemAt)
        path = m_dataSource.previewItemAt(m_currentIndex);
    m_currentPath = path.value_or(QString());
    m_image = QImage();
    m_imageAtFrameSize = QImage();
    m_imagePointSize = QSizeF();
    m_icon = QIcon();
    // Whatever was under way is overtaken.
    ++*m_latestLoad;
    m_isLoading = !m_currentPath.isEmpty();
    if (m_isLoading && !m_loadPosted) {
        m_loadPosted = true;
        QMetaObject::invokeMethod(this, &QuickLookPanel::startLoading, Qt::QueuedConnection);
    }
    setWindowTitle(m_currentPath.isEmpty() ? QString() : QFileInfo(m_currentPath).fileName());
    update();
}

void QuickLookPanel::startLoading()
{
    m_loadPosted = false;
    if (!m_isLoading)
        return;
    // One read at a time: the latest asked for starts once the one under way has ended.
    if (m_isReading) {
        m_readPending = true;
        return;
    }
    m_isReading = true;
    const quint64 load = ++*m_latestLoad;
    // Never decode more pixels than the screen can show.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QSize bounding = screen ? screen->availableSize() * screen->devicePixelRatio() : QSize(4096, 4096);
    // Scaling a large picture as it is drawn would hold the GUI thread: it is scaled here, for the
    // window's size now.
    const QRect content = contentRect();
    const qreal devicePixelRatio = devicePixelRatioF();
    QPointer<QuickLookPanel> self(this);
    // On a thread of Qt's shared pool, which then scales and converts the large picture on that
    // thread alone: from any other thread Qt would split the work into hundreds of pieces on that
    // pool, and a paint of the GUI thread, which Qt splits there too, would wait behind them all.
    QThreadPool::globalInstance()->start(
        [self, latest = m_latestLoad, load, path = m_currentPath, bounding, content, devicePixelRatio] {
            // Overtaken before it began: not worth reading any more.
            const std::optional<LoadedImage> loaded =
                latest->load() == load ? ImageLoader::loadFitting(path, bounding) : std::nullopt;
            const QImage atFrame = loaded && latest->load() == load
                                       ? atFrameSize(loaded->image, loaded->pointSize, content, devicePixelRatio)
                                       : QImage();
            // The pointer is read on the GUI thread only.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, load, loaded, atFrame] {
                    if (!self)
                        return;
                    self->m_isReading = false;
                    self->finishLoading(load, loaded, atFrame);
                    if (std::exchange(self->m_readPending, false))
                        self->startLoading();
                },
                Qt::QueuedConnection);
        });
}

void QuickLookPanel::finishLoading(quint64 load, const std::optional<LoadedImage>& loaded, const QImage& atFrameSize)
{
    if (load != m_latestLoad->load())
        return;
    m_isLoading = false;
    if (loaded) {
        m_image = loaded->image;
        m_imageAtFrameSize = atFrameSize;
        m_imagePointSize = loaded->pointSize;
    } else {
        m_icon = Workspace::iconForFile(m_currentPath);
    }
    update();
    emit currentItemLoaded();
}

QRect QuickLookPanel::contentRect() const { return rect().adjusted(margin, margin, -margin, -margin); }

void QuickLookPanel::makeKeyAndOrderFront()
{
    if (!isVisible()) {
        placeOnScreen();
        m_previousKeyWindow = QApplication::activeWindow();
    }
    show();
    raise();
    WindowActivation::followDecision(this, KeyboardHolder::Situation::previewOpened);
}

void QuickLookPanel::prepareFirstShow()
{
    if (testAttribute(Qt::WA_WState_Created))
        return;
    placeOnScreen();
    // Shown to Qt only: the window is made and drawn into, never mapped.
    setAttribute(Qt::WA_DontShowOnScreen, true);
    show();
    repaint();
    hide();
    setAttribute(Qt::WA_DontShowOnScreen, false);
}

void QuickLookPanel::placeOnScreen()
{
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The same frame for every file, whichever is shown first: most of the screen, centred.
    const QRect available = screen->availableGeometry();
    const QSize size = (available.size() * 0.6).expandedTo(smallestFrame).boundedTo(available.size());
    resize(size);
    move(available.center() - QPoint(size.width() / 2, size.height() / 2));
}

void QuickLookPanel::orderOut()
{
    const bool wasKey = isVisible() && isActiveWindow();
    hide();
    // As the desktop gave the keyboard to the panel, it takes it back to the window that had it;
    // a window manager would otherwise leave it with no window at all, or (xfwm4) with a window of
    // its own choice, which a plain request does not change: the user closed the panel.
    if (m_previousKeyWindow && m_previousKeyWindow != this && m_previousKeyWindow->isVisible()) {
        KeyboardHolder::Circumstances circumstances;
        circumstances.closedWindowHeldKeyboard = wasKey;
        WindowActivation::followDecision(m_previousKeyWindow, KeyboardHolder::Situation::previewClosed, circumstances);
    }
    m_previousKeyWindow = nullptr;
}

bool QuickLookPanel::isPanelVisible() const { return isVisible(); }

QString QuickLookPanel::currentPath() const { return m_currentPath; }

void QuickLookPanel::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        if (m_currentIndex > 0 && itemCount() > 0)
            setCurrentPreviewItemIndex(std::min(m_currentIndex, itemCount()) - 1);
        return;
    case Qt::Key_Right:
        if (m_currentIndex + 1 < itemCount())
            setCurrentPreviewItemIndex(std::max(m_currentIndex + 1, 0));
        return;
    case Qt::Key_Space:
    case Qt::Key_Escape:
        orderOut();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void QuickLookPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    const QRect content = contentRect();
    if (!m_image.isNull()) {
        const QRectF frame = pictureFrame(m_image, m_imagePointSize, content);
        const qreal devicePixelRatio = devicePixelRatioF();
        if (!m_imageAtFrameSize.isNull() && m_imageAtFrameSize.size() == (frame.size() * devicePixelRatio).toSize()) {
            // Drawn pixel for pixel, at a whole pixel.
            const QPointF topLeft(std::round(frame.left() * devicePixelRatio) / devicePixelRatio,
                                  std::round(frame.top() * devicePixelRatio) / devicePixelRatio);
            painter.drawImage(topLeft, m_imageAtFrameSize);
        } else {
            // The window's size changed since the read.
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(frame, m_image);
        }
    } else if (!m_currentPath.isEmpty() && !m_isLoading) {
        const QRect iconFrame(content.center().x() - iconSide / 2, content.center().y() - iconSide / 2 - margin,
                              iconSide, iconSide);
        m_icon.paint(&painter, iconFrame);
        const QRect textFrame(content.left(), iconFrame.bottom() + margin, content.width(),
                              content.bottom() - iconFrame.bottom() - margin);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(textFrame, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                         QFileInfo(m_currentPath).fileName());
    }
}
