/*
 * Renders the island's toolbar row, thumbnail strip and glyph buttons into PNG files in the render
 * folder, so their look at each size, appearance and pointer state can be inspected. IslandCard
 * stands in for the island body: it places a real ToolbarRow and ThumbnailStrip where the layout
 * metrics put them, and paints the glass, the preview and the name around them itself. Each test
 * shows a window and waits for it to be exposed. Where a state is wanted, it drives the pointer
 * with PointerDriver. It then calls capture, which first lets running animations finish, and saves
 * the picture. The tests check only that each save succeeds, plus the hover and press flags of the
 * glyph buttons.
 */
#include "Editor/Geometry/ContinuousRoundedRect.h"
#include "PointerDriver.h"
#include "UI/Island/Controls/ToolbarGlyphButton.h"
#include "UI/Island/Strip/ThumbnailStrip.h"
#include "UI/Island/Toolbar/CloseToolbarButton.h"
#include "UI/Island/Toolbar/IslandToolbarIconButton.h"
#include "UI/Island/Toolbar/ToolbarRow.h"

#include <QAbstractAnimation>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

// The folder comes from the ORRILO_RENDER_DIR build definition; every picture these tests save
// goes here.
const QString renderFolder = QStringLiteral(ORRILO_RENDER_DIR);

bool save(const QImage& image, const QString& name)
{
    // The folder is created on each save so the first save does not fail when it is missing;
    // mkpath also succeeds when the folder already exists.
    QDir().mkpath(renderFolder);
    // Returns QImage::save's result so callers can assert the file was written; the ".png" suffix
    // also picks the file format.
    return image.save(renderFolder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// A small picture of a desktop window, as the library's thumbnails look.
QImage sampleThumbnail(int seed)
{
    // The seed picks every variation: seed % 6 the desktop colour, seed % 3 an 8-pixel shift of
    // the window, seed % 4 == 3 a dark window, and seed % 2 taller bars. For example, seed 7 gives
    // the second desktop colour, a window at x 32, a dark window and bars one step taller.
    const QColor desktops[] = {QColor(58, 110, 165), QColor(120, 84, 160), QColor(44, 132, 110),
                               QColor(190, 110, 70), QColor(70, 78, 96),   QColor(160, 60, 90)};
    QImage image(280, 175, QImage::Format_RGB32);
    image.fill(desktops[seed % 6]);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF window(24 + (seed % 3) * 8, 20, 220, 134);
    painter.setBrush(seed % 4 == 3 ? QColor(36, 38, 44) : QColor(250, 250, 252));
    painter.drawRoundedRect(window, 6, 6);
    painter.setBrush(seed % 4 == 3 ? QColor(52, 54, 62) : QColor(230, 231, 236));
    // The title bar is the top 16 pixels of the window, painted over it with the same corner
    // radius.
    painter.drawRoundedRect(QRectF(window.left(), window.top(), window.width(), 16), 6, 6);
    const QColor accents[] = {QColor(90, 140, 220), QColor(240, 150, 70), QColor(110, 190, 120), QColor(200, 100, 160)};
    // Each bar's top is placed its own height above window.bottom() - 20, so all four bars share a
    // baseline. Their heights are 18, 36, 54 and 72 for even seeds and 36 to 90 for odd ones, and
    // the accent colours rotate with the seed.
    for (int i = 0; i < 4; ++i) {
        painter.setBrush(accents[(i + seed) % 4]);
        painter.drawRoundedRect(QRectF(window.left() + 70 + i * 36, window.bottom() - 20 - (i + 1 + seed % 2) * 18, 24,
                                       (i + 1 + seed % 2) * 18),
                                3, 3);
    }
    painter.setBrush(QColor(200, 204, 212));
    // Five grey lines at 16-pixel steps, 44, 36, 28, 44 and 36 wide, drawn like a sidebar list.
    for (int i = 0; i < 5; ++i)
        painter.drawRoundedRect(QRectF(window.left() + 10, window.top() + 26 + i * 16, 44 - (i % 3) * 8, 6), 3, 3);
    return image;
}

// Makes count items, each with a fresh UUID and a file URL ending in "Screenshot N.png", where N
// is the item's index. Because pictureOf reads N back, item i always shows sampleThumbnail(i). No
// files are written.
QList<ScreenshotItem> sampleItems(int count)
{
    QList<ScreenshotItem> items;
    for (int i = 0; i < count; ++i) {
        ScreenshotItem item;
        item.id = QUuid::createUuid();
        item.fileURL = QStringLiteral("/renders/Screenshot %1.png").arg(i);
        items.append(item);
    }
    return items;
}

// The thumbnail of an item of sampleItems().
QImage pictureOf(const ScreenshotItem& item)
{
    // The seed is the text after the last space and before the first dot: "/renders/Screenshot
    // 7.png" gives "7.png", then "7", then 7. A URL with no number there converts to 0 through
    // toInt.
    return sampleThumbnail(item.fileURL.section(QLatin1Char(' '), -1).section(QLatin1Char('.'), 0, 0).toInt());
}

// The island's body and its rows as the controls sit in them: glass, the toolbar along the top,
// the picture, the name and the strip along the bottom.
class IslandCard : public QWidget
{
public:
    // The card is a square whose side is what panelSide gives for the size. Metrics come from the
    // size and tokens from the appearance, with increased contrast off. The same values are handed
    // to the row and the strip, so their look matches the body painted here.
    IslandCard(IslandSize size, bool dark, const QList<ScreenshotItem>& items)
        : m_size(size), m_dark(dark), m_metrics(IslandLayoutMetrics::forSize(size)),
          m_tokens(IslandThemeTokens::forAppearance(dark ? IslandAppearanceStyle::dark : IslandAppearanceStyle::light,
                                                    false)),
          m_items(items)
    {
        // A translucent background leaves the corners outside the painted rounded shape clear, so
        // the backdrop that capture fills shows there.
        setAttribute(Qt::WA_TranslucentBackground);
        const int side = int(panelSide(size));
        setFixedSize(side, side);
        row = new ToolbarRow({}, this);
        row->setMetrics(m_metrics);
        row->setTokens(m_tokens);
        // The row gets the first item as its selection, or none for an empty list; the
        // disabled-look capture relies on the empty case.
        row->setSelectedItem(items.isEmpty() ? std::nullopt : std::optional<ScreenshotItem>(items.first()));
        row->setDismissProgress(0.62, true);
        // The row and the strip share the width inside the horizontal padding on both sides. The
        // row sits at the top padding and is toolbarHeight tall.
        const double width = side - 2 * m_metrics.horizontalPadding;
        row->setGeometry(int(m_metrics.horizontalPadding), int(m_metrics.topPadding), int(width),
                         int(m_metrics.toolbarHeight));
        // The third field of the braced configuration is a lambda that gives each item's picture
        // from pictureOf; the other fields stay empty.
        strip = new ThumbnailStrip(
            {{}, {}, [](const ScreenshotItem& item) { return std::optional<QImage>(pictureOf(item)); }, {}}, this);
        strip->setMetrics(m_metrics);
        strip->setTokens(m_tokens);
        strip->setItems(items);
        // Indices wrap with % size so short lists still work. With 9 items the strip selects item
        // 2 and marks items 2 and 3; with 2 items it would select item 0 and mark items 0 and 1.
        // The guard keeps an empty list from dividing by zero.
        if (!items.isEmpty()) {
            strip->setSelectedItemID(items[2 % items.size()].id);
            strip->setSelectedItemIDs({items[2 % items.size()].id, items[3 % items.size()].id});
        }
        // The strip starts where stripTop's sum ends and is trayHeight tall.
        strip->setGeometry(int(m_metrics.horizontalPadding), int(stripTop()), int(width), int(m_metrics.trayHeight));
    }

    // Public so tests can reach the controls inside the row and the strip.
    ToolbarRow* row = nullptr;
    ThumbnailStrip* strip = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF body = QRectF(rect());
        const QPainterPath shape = ContinuousRoundedRect::path(body, m_metrics.cornerRadius);
        // Layers back to front. First the nearly opaque base glass colour (alpha 235), then the
        // token tint, then a highlight that fades from containerTopHighlight to transparent over
        // the top 2 × cornerRadius.
        painter.fillPath(shape, m_dark ? QColor(38, 38, 42, 235) : QColor(244, 244, 247, 235));
        painter.fillPath(shape, m_tokens.containerTint);
        QLinearGradient highlight(body.topLeft(), QPointF(body.left(), body.top() + 2 * m_metrics.cornerRadius));
        highlight.setColorAt(0, m_tokens.containerTopHighlight);
        highlight.setColorAt(1, Qt::transparent);
        painter.fillPath(shape, highlight);
        painter.setPen(QPen(m_tokens.edgeStrokeColor, 1));
        // The stroke follows a path inset by half a pixel so the 1-pixel line falls inside the
        // body instead of half outside it.
        painter.drawPath(ContinuousRoundedRect::path(body.adjusted(0.5, 0.5, -0.5, -0.5), m_metrics.cornerRadius));

        const double left = m_metrics.horizontalPadding;
        const double width = body.width() - 2 * left;
        // The preview's vertical offsets must match the first terms of stripTop's sum, or the
        // strip would overlap the painted preview or drift away from it.
        const QRectF preview(left, m_metrics.topPadding + m_metrics.toolbarHeight + m_metrics.toolbarToPreviewSpacing,
                             width, m_metrics.previewHeight);
        painter.fillPath(ContinuousRoundedRect::path(preview, m_metrics.previewCornerRadius), m_tokens.previewWellFill);
        if (!m_items.isEmpty()) {
            // Shows item 2 % size, the same item the strip selects.
            const QImage image = pictureOf(m_items[2 % m_items.size()]);
            const QRectF area = preview.adjusted(m_metrics.previewContentInset, m_metrics.previewContentInset,
                                                 -m_metrics.previewContentInset, -m_metrics.previewContentInset);
            // The picture keeps its 280 × 175 aspect. Fitted into a 300 × 150 area, it becomes 240
            // × 150 and is centred, leaving 30 on each side.
            const QSizeF fitted = QSizeF(image.size()).scaled(area.size(), Qt::KeepAspectRatio);
            const QRectF target(area.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
            // save and restore keep the clip and the smooth-transform hint from reaching the name
            // text drawn below.
            painter.save();
            painter.setClipPath(ContinuousRoundedRect::path(target, 8));
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, image);
            painter.restore();
        }
        // The name row is inset 6 from each side of the content width and sits just below the
        // preview.
        const QRectF meta(left + 6, preview.bottom() + m_metrics.previewToMetaSpacing, width - 12,
                          m_metrics.metadataHeight);
        QFont font = painter.font();
        // The font's pixel size is half the name row's height, truncated: a height of 22 gives 11.
        font.setPixelSize(int(m_metrics.metadataHeight * 0.5));
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(m_tokens.textPrimary);
        // The text is fixed rather than taken from the items; only an empty list changes it, to
        // the placeholder.
        painter.drawText(meta, Qt::AlignLeft | Qt::AlignVCenter,
                         m_items.isEmpty() ? QStringLiteral("No screenshot yet")
                                           : QStringLiteral("Screenshot 2026-12-14 at 10.00.02.png"));
    }

private:
    double stripTop() const
    {
        // Adds every row and gap above the strip, top down: padding, toolbar, gap, preview, gap,
        // name, gap.
        return m_metrics.topPadding + m_metrics.toolbarHeight + m_metrics.toolbarToPreviewSpacing
               + m_metrics.previewHeight + m_metrics.previewToMetaSpacing + m_metrics.metadataHeight
               + m_metrics.metaToTraySpacing;
    }

    IslandSize m_size;
    bool m_dark;
    IslandLayoutMetrics m_metrics;
    IslandThemeTokens m_tokens;
    QList<ScreenshotItem> m_items;
};

const char* sizeName(IslandSize size)
{
    // Indexed by the enum's integer value in the order the first test loops over; only the values
    // 0 to 4 have a name.
    const char* names[] = {"extraSmall", "small", "medium", "large", "xLarge"};
    return names[int(size)];
}

void settle(QWidget* widget)
{
    // Waits, up to qWaitFor's default timeout, until no animation among the widget's QObject
    // descendants is running. The result is ignored, so a capture still goes ahead after a
    // timeout. Animations not parented under the widget are not seen.
    QTest::qWaitFor([widget] {
        for (const QAbstractAnimation* animation : widget->findChildren<QAbstractAnimation*>())
            if (animation->state() == QAbstractAnimation::Running)
                return false;
        return true;
    });
}

// The window's pixels at `scale`, over a backdrop of the appearance.
QImage capture(QWidget* window, bool dark, double scale = 2)
{
    // Settling first keeps hover and press transitions from being caught halfway.
    settle(window);
    const int margin = 20;
    // The image is sized in device pixels. A 300 × 300 window at scale 2, with 20 points of margin
    // on every side, becomes 680 × 680. The device pixel ratio lets render and the margin work in
    // logical points.
    QImage image((window->size() + QSize(2 * margin, 2 * margin)) * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(dark ? QColor(30, 32, 38) : QColor(206, 214, 226));
    // Without DrawWindowBackground no window background is filled, so the backdrop shows wherever
    // the widgets leave pixels clear.
    window->render(&image, QPoint(margin, margin), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

// Saves ten pictures: five sizes, each in light and dark, named island-controls-<size>-<look>.
TEST(IslandControlsRender, TheToolbarAndStripAtEverySizeInLightAndDark)
{
    const QList<ScreenshotItem> items = sampleItems(9);
    for (IslandSize size :
         {IslandSize::extraSmall, IslandSize::small, IslandSize::medium, IslandSize::large, IslandSize::xLarge}) {
        for (bool dark : {false, true}) {
            // A card is built and destroyed on each iteration, so no hover or animation state
            // carries from one picture to the next.
            IslandCard card(size, dark, items);
            card.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
            const QImage image = capture(&card, dark);
            ASSERT_TRUE(save(image, QStringLiteral("island-controls-%1-%2")
                                        .arg(QLatin1String(sizeName(size)),
                                             dark ? QStringLiteral("dark") : QStringLiteral("light"))));
        }
    }
}

// For both appearances, saves a medium card in hover and press states, an empty card for the
// disabled look, and a close-up of an xLarge card's row.
TEST(IslandControlsRender, HoveredPressedAndDisabledLooks)
{
    const QList<ScreenshotItem> items = sampleItems(9);
    for (bool dark : {false, true}) {
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        {
            IslandCard card(IslandSize::medium, dark, items);
            card.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
            PointerDriver pointer(&card);
            pointer.moveToCentreOf(card.row->iconButton(ToolbarControlID::copy));
            ASSERT_TRUE(save(capture(&card, dark), QStringLiteral("island-controls-hovered-copy-") + look));

            // Delete held down: red glyph, stronger pill, pressed in.
            const QPoint trash = pointer.centreOf(card.row->iconButton(ToolbarControlID::trash));
            pointer.moveTo(trash);
            pointer.press(trash);
            ASSERT_TRUE(save(capture(&card, dark), QStringLiteral("island-controls-pressed-delete-") + look));
            // Moving to the card's centre before releasing ends the press away from the delete
            // control.
            pointer.moveTo(QPoint(card.width() / 2, card.height() / 2));
            pointer.release(QPoint(card.width() / 2, card.height() / 2));

            // A thumbnail under the pointer, and the close control with its countdown.
            pointer.moveTo(card.strip, card.strip->cellRect(4).center());
            ASSERT_TRUE(save(capture(&card, dark), QStringLiteral("island-controls-hovered-thumbnail-") + look));
            pointer.moveToCentreOf(card.row->closeButton());
            ASSERT_TRUE(save(capture(&card, dark), QStringLiteral("island-controls-hovered-close-") + look));
        }
        {
            // An empty library: the item controls are dimmed, close still reads.
            IslandCard card(IslandSize::medium, dark, {});
            // An empty list leaves the row with no selected item and the strip with no cells, and
            // paintEvent skips the preview picture.
            card.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
            ASSERT_TRUE(save(capture(&card, dark), QStringLiteral("island-controls-disabled-") + look));
        }
        {
            // The toolbar close up, three times its size.
            IslandCard card(IslandSize::xLarge, dark, items);
            card.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
            PointerDriver pointer(&card);
            // Share is hovered so the close-up also shows a hover look.
            pointer.moveToCentreOf(card.row->iconButton(ToolbarControlID::share));
            // Settled by hand because this picture does not go through capture.
            settle(&card);
            // Renders the row alone at three times its size, with an 8-point margin. The backdrop
            // is the opaque form of the card's base glass colour, so the row reads as it does on
            // the card, but without the tint and highlight.
            QImage close((card.row->size() + QSize(16, 16)) * 3, QImage::Format_ARGB32_Premultiplied);
            close.setDevicePixelRatio(3);
            close.fill(dark ? QColor(38, 38, 42) : QColor(244, 244, 247));
            card.row->render(&close, QPoint(8, 8), QRegion(), QWidget::DrawChildren);
            ASSERT_TRUE(save(close, QStringLiteral("island-toolbar-closeup-") + look));
        }
    }
}

// Three identical cancel glyph buttons show the rest, hover and pressed looks side by side in both
// appearances.
TEST(IslandControlsRender, GlyphButtonsAtRestHoveredAndPressed)
{
    for (bool dark : {false, true}) {
        const IslandThemeTokens tokens =
            IslandThemeTokens::forAppearance(dark ? IslandAppearanceStyle::dark : IslandAppearanceStyle::light, false);
        QWidget window;
        window.setAttribute(Qt::WA_TranslucentBackground);
        // The window is 90 × 30, with the buttons 30 points apart starting at x 6, y 6.
        window.resize(3 * 30, 30);
        QList<ToolbarGlyphButton*> buttons;
        for (int i = 0; i < 3; ++i) {
            auto* button = new ToolbarGlyphButton(QStringLiteral("xmark"), QStringLiteral("Cancel"), {}, &window);
            button->setTokens(tokens);
            button->move(6 + i * 30, 6);
            buttons.append(button);
        }
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        PointerDriver pointer(&window);
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        pointer.moveToCentreOf(buttons[1]);
        // Checks the state flag directly, in addition to saving the picture.
        EXPECT_TRUE(buttons[1]->isHovering());
        // Scale 4, since the buttons are small.
        ASSERT_TRUE(save(capture(&window, dark, 4), QStringLiteral("island-glyph-buttons-hovered-") + look));
        // Moving onto button 2 first takes the hover off button 1, so the picture shows buttons 0
        // and 1 at rest and button 2 pressed.
        pointer.moveToCentreOf(buttons[2]);
        pointer.press(pointer.centreOf(buttons[2]));
        EXPECT_TRUE(buttons[2]->isPressed());
        ASSERT_TRUE(save(capture(&window, dark, 4), QStringLiteral("island-glyph-buttons-pressed-") + look));
        // The press is released before the window is destroyed at the end of the iteration.
        pointer.release(pointer.centreOf(buttons[2]));
    }
}
