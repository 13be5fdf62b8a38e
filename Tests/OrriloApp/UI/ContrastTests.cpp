// The texts and marks users read, measured on the windows as drawn, light and dark, at 100 % and at
// 200 %: a text stands out from the background it is drawn on at 4.5:1 at least, a graphic that
// shows a control or a state (the island's close cross, the selected thumbnail) at 3:1. The
// pictures measured are written into the build folder's renders.
#include "GlyphContrast.h"
#include "RenderOutput.h"
#include "UI/Common/AppearancePalette.h"
#include "UI/Common/ElidedLabel.h"
#include "UI/Common/SymbolImage.h"
#include "UI/Editor/ScreenshotEditorWindow.h"
#include "UI/Editor/Views/EditorHintLine.h"
#include "UI/Island/IslandOverlayRootView.h"
#include "UI/Island/MetaRow/MetaRow.h"
#include "UI/Island/Strip/ThumbnailPlateCache.h"
#include "UI/Island/Strip/ThumbnailStrip.h"
#include "UI/Island/Toolbar/CloseToolbarButton.h"
#include "UI/Island/Toolbar/IslandToolbarIconButton.h"
#include "UI/Island/Toolbar/ToolbarRow.h"
#include "UI/StatusBar/ActionCard.h"
#include "UI/StatusBar/StatusMenuPopoverView.h"
#include "WindowStates.h"

#include <QHash>
#include <QLabel>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

const qreal scales[] = {1, 2};

// A window as it shows on a desktop of its appearance, at `scale` device pixels per point.
struct Picture
{
    QImage image;
    qreal scale = 1;

    Picture(QWidget* window, qreal scale, bool dark) : scale(scale)
    {
        image = QImage((QSizeF(window->size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(dark ? QColor(30, 32, 38) : QColor(214, 220, 230));
        window->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    }

    // The pixels of an area given in the window's points.
    QRect pixels(const QRectF& area) const
    {
        return QRectF(area.topLeft() * scale, area.size() * scale).toAlignedRect().intersected(image.rect());
    }

    // The colour most of the area is: the background of a text written there.
    QColor background(const QRectF& area) const
    {
        QHash<int, std::pair<int, std::array<qint64, 3>>> bins;
        const QRect box = pixels(area);
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const QColor color = image.pixelColor(x, y);
                auto& bin = bins[(color.red() >> 2) << 12 | (color.green() >> 2) << 6 | (color.blue() >> 2)];
                ++bin.first;
                bin.second[0] += color.red();
                bin.second[1] += color.green();
                bin.second[2] += color.blue();
            }
        const auto most =
            std::max_element(bins.begin(), bins.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        if (most == bins.end())
            return {};
        const int count = most->first;
        return QColor(int(most->second[0] / count), int(most->second[1] / count), int(most->second[2] / count));
    }

    // A text's contrast: the pixel of the area that stands out most from its background (the text's
    // own colour where a stroke covers it fully), against that background.
    double text(const QRectF& area) const
    {
        const QColor around = background(area);
        const QRect box = pixels(area);
        double strongest = 1;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                strongest = std::max(strongest, GlyphContrast::ratio(image.pixelColor(x, y), around));
        return strongest;
    }

    // A mark's contrast: the mean colour of the pixels its drawing covers at least half (drawn by
    // `draw` in the area's points) against `against`. A stroke thinner than a pixel, or one that
    // falls between pixels, reads as the fainter colour it leaves on them.
    double mark(const QRectF& area, const std::function<void(QPainter&)>& draw, const QColor& against) const
    {
        const QRect box = pixels(area);
        QImage mask(box.size(), QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        {
            QPainter painter(&mask);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(area.topLeft() * scale - QPointF(box.topLeft()));
            painter.scale(scale, scale);
            draw(painter);
        }
        double red = 0, green = 0, blue = 0;
        int count = 0;
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x) {
                if (qAlpha(mask.pixel(x, y)) < 128)
                    continue;
                const QColor shown = image.pixelColor(box.topLeft() + QPoint(x, y));
                red += shown.redF();
                green += shown.greenF();
                blue += shown.blueF();
                ++count;
            }
        if (count == 0)
            return 0;
        return GlyphContrast::ratio(QColor::fromRgbF(float(red / count), float(green / count), float(blue / count)),
                                    against);
    }
};

QRectF areaIn(const QWidget* window, const QWidget* widget);

// Every text label that shows whole in the window and is not greyed out: at 4.5:1 at least. The
// number of labels measured.
int expectLabelsReadable(const Picture& shown, QWidget* window)
{
    int measured = 0;
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(window) || label->text().trimmed().isEmpty() || !label->isEnabled())
            continue;
        // Where the window scrolls, only what shows of it.
        const QRectF area = areaIn(window, label).intersected(QRectF(window->rect()));
        if (area.height() < label->height())
            continue;
        ++measured;
        EXPECT_GE(shown.text(area), 4.5) << label->text().left(40).toStdString();
    }
    return measured;
}

QRectF areaIn(const QWidget* window, const QWidget* widget)
{
    return QRectF(QPointF(widget->mapTo(window, QPoint(0, 0))), QSizeF(widget->size()));
}

QRectF areaIn(const QWidget* window, const QWidget* widget, const QRectF& local)
{
    return local.translated(QPointF(widget->mapTo(window, QPoint(0, 0))));
}

QString lookName(bool dark, qreal scale)
{
    return QStringLiteral("%1-%2").arg(dark ? QStringLiteral("dark") : QStringLiteral("light")).arg(int(scale * 100));
}

} // namespace

// The island's file name and time, its toolbar's glyphs and the selected thumbnail, at every size.
TEST(Contrast, TheIslandsTextsAndMarksStandOutFromTheGlass)
{
    for (const bool dark : {false, true}) {
        WindowStates::Island island;
        island.fixture.setLook(dark ? IslandContentFixture::dark : IslandContentFixture::light);
        QWidget* window = island.withScreenshots({QStringLiteral("Screenshot 2026-12-14 at 10.40.00.png"),
                                                  QStringLiteral("Screenshot 2026-12-14 at 10.41.00.png")});
        for (const IslandSize size : allCases<IslandSize>()) {
            island.fixture.library.settings.setIslandSize(size);
            island.fixture.controller->show(std::nullopt);
            island.fixture.settle();
            IslandOverlayRootView& root = island.fixture.root();
            for (const bool composited : {false, true})
                for (const qreal scale : scales) {
                    // Where the desktop composites windows, the glass lets the desktop through.
                    root.setTranslucent(composited);
                    const QString name = QStringLiteral("contrast-island-%1-%2%3")
                                             .arg(toRawValue(size), lookName(dark, scale),
                                                  composited ? QStringLiteral("-composited") : QString());
                    SCOPED_TRACE(name.toStdString());
                    const Picture shown(window, scale, dark);
                    EXPECT_TRUE(shown.image.save(RenderOutput::path(name)));
                    EXPECT_GE(shown.text(areaIn(window, root.metaRow()->nameLabel())), 4.5) << "file name";
                    EXPECT_GE(shown.text(areaIn(window, root.metaRow()->timeLabel())), 4.5) << "time";

                    const CloseToolbarButton* close = root.toolbarRow()->closeButton();
                    const QRectF closeArea = areaIn(window, close);
                    const double box = IslandToolbarIconButton::glyphBox(
                        CloseToolbarButton::glyphSize(root.metrics().toolbarIconSize));
                    const QPointF centre(close->width() / 2.0, close->height() / 2.0);
                    const QColor glass = shown.background(closeArea);
                    EXPECT_GE(shown.mark(
                                  closeArea,
                                  [&](QPainter& painter) {
                                      SymbolImage::paint(painter, QStringLiteral("xmark"),
                                                         QRectF(centre.x() - box / 2, centre.y() - box / 2, box, box),
                                                         Qt::black);
                                  },
                                  glass),
                              3.0)
                        << "close cross on " << glass.name().toStdString();
                    // The other controls of the toolbar are known by their glyphs alone.
                    int icons = 0;
                    for (const IslandToolbarIconButton* icon :
                         root.toolbarRow()->findChildren<IslandToolbarIconButton*>()) {
                        if (!icon->isVisibleTo(window) || !icon->inputs().enabled)
                            continue;
                        ++icons;
                        const QRectF iconArea = areaIn(window, icon);
                        const double iconBox = IslandToolbarIconButton::glyphBox(icon->inputs().iconSize);
                        const QPointF middle(icon->width() / 2.0, icon->height() / 2.0);
                        const QColor under = shown.background(iconArea);
                        EXPECT_GE(shown.mark(
                                      iconArea,
                                      [&](QPainter& painter) {
                                          SymbolImage::paint(painter, icon->inputs().symbol,
                                                             QRectF(middle.x() - iconBox / 2, middle.y() - iconBox / 2,
                                                                    iconBox, iconBox),
                                                             Qt::black);
                                      },
                                      under),
                                  3.0)
                            << icon->inputs().symbol.toStdString() << " on " << under.name().toStdString();
                    }
                    EXPECT_GE(icons, 4);

                    const ThumbnailStrip* strip = root.thumbnailStrip();
                    const int selected = 0;
                    const QRectF cell = areaIn(window, strip, strip->cellRect(selected));
                    const QRectF beside = cell.adjusted(-4, -2, 4, 2);
                    const QColor outside = shown.background(QRectF(beside.left(), beside.top(), 3, beside.height()));
                    const ThumbnailCell::Geometry geometry = strip->geometry();
                    EXPECT_GE(shown.mark(
                                  cell,
                                  [&](QPainter& painter) {
                                      ThumbnailPlateCache::paintPlate(
                                          painter, QRectF(QPointF(0, 0), cell.size()), Qt::transparent, Qt::black,
                                          ThumbnailCell::lookFor(true, true, false, root.tokens()).borderWidth,
                                          geometry);
                                  },
                                  outside),
                              3.0)
                        << "selected thumbnail on " << outside.name().toStdString();
                }
        }
    }
}

// The action popover's titles and the subtitles under them, and its other texts.
TEST(Contrast, TheActionPopoversTextsStandOutFromTheirCards)
{
    for (const bool dark : {false, true}) {
        WindowStates::StatusBar statusBar;
        statusBar.fixture.dark = dark;
        QWidget* window = statusBar.actionPopover();
        for (const qreal scale : scales) {
            SCOPED_TRACE(lookName(dark, scale).toStdString());
            const Picture shown(window, scale, dark);
            EXPECT_TRUE(
                shown.image.save(RenderOutput::path(QStringLiteral("contrast-actions-") + lookName(dark, scale))));
            EXPECT_GT(expectLabelsReadable(shown, window), 0);
            const QList<ActionCard*> cards = window->findChildren<ActionCard*>();
            ASSERT_FALSE(cards.isEmpty());
            for (const ActionCard* card : cards) {
                SCOPED_TRACE(card->title().toStdString());
                EXPECT_GE(shown.text(areaIn(window, card, card->titleRect())), 4.5) << "title";
                EXPECT_GE(shown.text(areaIn(window, card, card->subtitleRect())), 4.5) << "subtitle";
            }
        }
    }
}

// Every text of the settings popover: the sections' headers and the helper texts under controls.
TEST(Contrast, TheSettingsPopoversTextsStandOutFromTheirSections)
{
    for (const bool dark : {false, true}) {
        WindowStates::StatusBar statusBar;
        statusBar.fixture.dark = dark;
        QWidget* window = statusBar.settingsPopover();
        for (const qreal scale : scales) {
            SCOPED_TRACE(lookName(dark, scale).toStdString());
            const Picture shown(window, scale, dark);
            EXPECT_TRUE(
                shown.image.save(RenderOutput::path(QStringLiteral("contrast-settings-") + lookName(dark, scale))));
            EXPECT_GT(expectLabelsReadable(shown, window), 4);
        }
    }
}

// The editor's hint line under the canvas, and the toolbar's texts.
TEST(Contrast, TheEditorsHintLineStandsOutFromTheWindow)
{
    for (const bool dark : {false, true}) {
        WindowStates::Editor editor;
        editor.window->setPalette(AppearancePalette::forAppearance(dark, false));
        WindowStates::settle();
        const auto* hintLine = editor.window->findChild<EditorHintLine*>();
        ASSERT_TRUE(hintLine);
        for (const qreal scale : scales) {
            SCOPED_TRACE(lookName(dark, scale).toStdString());
            const Picture shown(editor.window, scale, dark);
            EXPECT_TRUE(
                shown.image.save(RenderOutput::path(QStringLiteral("contrast-editor-") + lookName(dark, scale))));
            EXPECT_GE(shown.text(areaIn(editor.window, hintLine)), 4.5) << "hint line";
            // The zoom and the status texts of the toolbar.
            EXPECT_GT(expectLabelsReadable(shown, editor.window), 0);
        }
    }
}
