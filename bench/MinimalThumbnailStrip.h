#pragma once

#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QSet>
#include <QStringList>
#include <QThreadPool>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

// The yardstick of the strip benchmark: the least a Qt Widgets program does to show a long row of
// screenshot thumbnails that the wheel scrolls sideways, a cell's width a notch. The pictures of
// the cells on screen are decoded on Qt's global thread pool (one that left the screen before its
// turn is skipped) and every decoded picture is kept.
class MinimalThumbnailStrip : public QWidget
{
public:
    struct Cells
    {
        double width = 0;
        double height = 0;
        double spacing = 0;
        double inset = 0;
        // The size a picture is decoded to.
        QSize picture;
    };

    MinimalThumbnailStrip(QStringList files, Cells cells, QWidget* parent = nullptr)
        : QWidget(parent), m_files(std::move(files)), m_cells(cells)
    {
    }
    ~MinimalThumbnailStrip() override
    {
        m_first->store(-1);
        m_last->store(-1);
        QThreadPool::globalInstance()->waitForDone();
    }

    double pitch() const { return m_cells.width + m_cells.spacing; }
    double maximumScrollOffset() const
    {
        return std::max(0.0, 2 * m_cells.inset + m_files.size() * pitch() - m_cells.spacing - width());
    }
    std::pair<int, int> visibleRange() const
    {
        if (m_files.isEmpty())
            return {-1, -1};
        const int last = int(m_files.size()) - 1;
        return {std::clamp(int(std::floor((m_offset - m_cells.inset) / pitch())), 0, last),
                std::clamp(int(std::ceil((m_offset + width() - m_cells.inset) / pitch())), 0, last)};
    }
    bool showsEveryVisiblePicture() const
    {
        const auto [first, last] = visibleRange();
        for (int index = first; index <= last; ++index)
            if (!m_pictures.contains(index))
                return false;
        return first >= 0;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const auto [first, last] = visibleRange();
        m_first->store(first);
        m_last->store(last);
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (int index = first; index <= last && index >= 0; ++index) {
            const QRectF cell(m_cells.inset + index * pitch() - m_offset, (height() - m_cells.height) / 2,
                              m_cells.width, m_cells.height);
            const auto picture = m_pictures.constFind(index);
            if (picture == m_pictures.cend()) {
                painter.fillRect(cell, Qt::lightGray);
                request(index);
            } else {
                painter.drawPixmap(cell, *picture, QRectF(picture->rect()));
            }
        }
    }
    void wheelEvent(QWheelEvent* event) override
    {
        m_offset = std::clamp(m_offset - event->angleDelta().y() / 120.0 * pitch(), 0.0, maximumScrollOffset());
        update();
    }

private:
    void request(int index)
    {
        if (m_requested.contains(index))
            return;
        m_requested.insert(index);
        QThreadPool::globalInstance()->start(
            [this, index, path = m_files[index], size = m_cells.picture, first = m_first, last = m_last] {
                QImage image;
                if (index >= first->load() && index <= last->load()) {
                    QImageReader reader(path);
                    reader.setScaledSize(reader.size().scaled(size, Qt::KeepAspectRatio));
                    image = reader.read();
                }
                QMetaObject::invokeMethod(
                    this, [this, index, image] { arrived(index, image); }, Qt::QueuedConnection);
            });
    }
    void arrived(int index, const QImage& image)
    {
        // Skipped: asked again when it is on screen again.
        m_requested.remove(index);
        if (image.isNull()) {
            const auto [first, last] = visibleRange();
            if (index >= first && index <= last)
                update();
            return;
        }
        m_pictures.insert(index, QPixmap::fromImage(image));
        update();
    }

    QStringList m_files;
    Cells m_cells;
    double m_offset = 0;
    QHash<int, QPixmap> m_pictures;
    QSet<int> m_requested;
    // The cells on screen, for the pool's threads.
    std::shared_ptr<std::atomic<int>> m_first = std::make_shared<std::atomic<int>>(-1);
    std::shared_ptr<std::atomic<int>> m_last = std::make_shared<std::atomic<int>>(-1);
};
