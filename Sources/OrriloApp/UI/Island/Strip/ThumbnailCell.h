#pragma once

#include "Models/ScreenshotItem.h"
#include "UI/Common/LookTransition.h"
#include "UI/Island/IslandLayoutMetrics.h"
#include "UI/Island/IslandThemeTokens.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <optional>

class QPainter;
class QWidget;
class ThumbnailPlateCache;

// One thumbnail of the strip: a rounded plate with the screenshot's picture in a rounded well.
// Selected plates are darker, edged with a strong ring and lifted by a shadow; the primary selection is full
// strength and a touch larger; the others are slightly see-through. No badge and no label.
// Only the strip builds cells, and only for items near the visible part of the row.
class ThumbnailCell
{
public:
    static constexpr int animationMilliseconds = 140;
    // The selected plate's edge, in points.
    static constexpr double selectedBorderWidth = 2;

    // Lengths of a cell, from the island's metrics.
    struct Geometry
    {
        double cellWidth = 0;
        double cellHeight = 0;
        double plateCornerRadius = 0;
        double imageWidth = 0;
        double imageHeight = 0;
        double imageCornerRadius = 0;

        bool operator==(const Geometry&) const = default;
        static Geometry forMetrics(const IslandLayoutMetrics& metrics);
    };

    struct Look
    {
        QColor plateFill;
        QColor border;
        // Points.
        double borderWidth = 1;
        double shadowOpacity = 0;
        // The hover wash over the picture.
        QColor wash;
        double scale = 1;
        double opacity = 1;

        bool operator==(const Look&) const = default;
    };
    static Look lookFor(bool isSelected, bool isPrimarySelected, bool isHovering, const IslandThemeTokens& tokens);

    // `owner` repaints while the look moves. `image` is what the strip's thumbnail source gave; the
    // cell keeps only a copy fitted into its well at `geometry` and `devicePixelRatio`.
    ThumbnailCell(QWidget* owner, const ScreenshotItem& item, const std::optional<QImage>& image,
                  const Geometry& geometry, qreal devicePixelRatio, bool isSelected, bool isPrimarySelected,
                  bool isHovering, const IslandThemeTokens& tokens);
    ThumbnailCell(const ThumbnailCell&) = delete;
    ThumbnailCell& operator=(const ThumbnailCell&) = delete;

    const ScreenshotItem& item() const { return m_item; }
    bool isSelected() const { return m_isSelected; }
    bool isPrimarySelected() const { return m_isPrimarySelected; }
    bool isHovering() const { return m_isHovering; }
    bool hasImage() const { return !m_wellPixmap.isNull(); }
    const QPixmap& wellPixmap() const { return m_wellPixmap; }
    Look look() const { return m_look.target(); }

    void setItem(const ScreenshotItem& item) { m_item = item; }
    void setImage(const std::optional<QImage>& image, const Geometry& geometry, qreal devicePixelRatio);
    void setSelection(bool isSelected, bool isPrimarySelected);
    void setHovering(bool isHovering);
    void setTokens(const IslandThemeTokens& tokens);

    // Set by the strip's drag handling: a drag of this cell started in the current gesture.
    bool hasStartedDrag = false;

    // Paints the cell into `cellRect`; `shadow` is the blurred plate outline shared by all cells
    // and `plates` the drawn plates of the looks at rest.
    void paint(QPainter& painter, const QRectF& cellRect, const Geometry& geometry, const QImage& shadow,
               double shadowMargin, ThumbnailPlateCache& plates) const;

    // The picture fitted into the well, its aspect kept, with the well's rounded corners.
    static QPixmap makeWellPixmap(const QImage& image, const Geometry& geometry, qreal devicePixelRatio);

private:
    void refreshLook(bool animated = true);

    ScreenshotItem m_item;
    bool m_isSelected = false;
    bool m_isPrimarySelected = false;
    bool m_isHovering = false;
    IslandThemeTokens m_tokens;
    LookTransition<Look> m_look;
    QPixmap m_wellPixmap;
};

ThumbnailCell::Look interpolate(const ThumbnailCell::Look& from, const ThumbnailCell::Look& to, double progress);
