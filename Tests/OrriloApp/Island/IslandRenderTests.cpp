/*
 * Renders the island overlay panel at every size in four looks, combining colour scheme and
 * contrast, saves each image to a render folder and checks a few pixels. render() pushes a look
 * through the fixture's portal settings and waits until the controller's presentation state
 * reflects it. It then sets the size, shows the panel and grabs it, grabbing again once the
 * preview image loads if the library holds items. The first test seeds the library with a drawn
 * sample screenshot and checks panel size, corners, preview content and surface lightness. The
 * second renders the empty library in the two plain looks.
 */
#include "IslandFixture.h"
#include "UI/Island/IslandLayoutMetrics.h"

#include <QDir>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Set at build time; each test creates the folder with mkpath before saving into it.
const QString renderFolder = QStringLiteral(ORRILO_RENDER_DIR);

// Something that looks like a screenshot of a desktop window.
QImage sampleScreenshot()
{
    // A 1440 by 900 picture: a blue background with a light rounded window, title bar, three small
    // circles, sidebar, coloured bars and grey rows.
    QImage image(1440, 900, QImage::Format_RGB32);
    image.fill(QColor(58, 110, 165));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect window(160, 110, 1120, 680);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(250, 250, 252));
    painter.drawRoundedRect(window, 14, 14);
    painter.setBrush(QColor(232, 232, 236));
    painter.drawRoundedRect(QRect(window.left(), window.top(), window.width(), 56), 14, 14);
    const QColor lights[] = {QColor(255, 95, 87), QColor(254, 188, 46), QColor(40, 200, 64)};
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(lights[i]);
        painter.drawEllipse(QPoint(window.left() + 30 + i * 26, window.top() + 28), 8, 8);
    }
    painter.setBrush(QColor(236, 240, 246));
    painter.drawRect(QRect(window.left(), window.top() + 56, 260, window.height() - 56));
    const QColor bars[] = {QColor(90, 140, 220), QColor(240, 150, 70), QColor(110, 190, 120), QColor(200, 100, 160)};
    for (int i = 0; i < 4; ++i) {
        painter.setBrush(bars[i]);
        painter.drawRoundedRect(
            QRect(window.left() + 330 + i * 170, window.bottom() - 80 - (i + 2) * 60, 110, (i + 2) * 60), 8, 8);
    }
    painter.setBrush(QColor(200, 204, 212));
    for (int i = 0; i < 8; ++i)
        painter.drawRoundedRect(QRect(window.left() + 24, window.top() + 90 + i * 44, 200 - (i % 3) * 40, 14), 7, 7);
    return image;
}

struct Look
{
    const char* name;
    uint colorScheme;
    uint contrast;
};

// render() treats a colorScheme of 1 as dark and any other value as light. A contrast of 1 must
// show up as increased contrast.
const Look looks[] = {{"light", 2, 0}, {"dark", 1, 0}, {"light-contrast", 2, 1}, {"dark-contrast", 1, 1}};

QImage render(IslandFixture& fixture, const Look& appearance, IslandSize size)
{
    fixture.portal->setAppearanceSetting(QStringLiteral("color-scheme"), appearance.colorScheme);
    fixture.portal->setAppearanceSetting(QStringLiteral("contrast"), appearance.contrast);
    const IslandOverlayPresentationState& state = fixture.controller->presentationState();
    const IslandAppearanceStyle style =
        appearance.colorScheme == 1 ? IslandAppearanceStyle::dark : IslandAppearanceStyle::light;
    // The result is not checked. If the state has not caught up in time, rendering goes ahead
    // anyway.
    QTest::qWaitFor(
        [&] { return state.appearanceStyle() == style && state.increaseContrast() == (appearance.contrast == 1); });
    auto* content = static_cast<IslandOverlayRootView*>(fixture.panel().contentView());
    // The spy is created before show(), so a load that fires during show() is still counted.
    QSignalSpy sharp(content, &IslandOverlayRootView::previewImageLoaded);
    fixture.library.settings.setIslandSize(size);
    fixture.controller->show(std::nullopt);
    QImage image = fixture.panel().grab().toImage();
    // A new size reads the picture again at the card's size.
    if (!fixture.store().items().isEmpty() && sharp.wait(5000))
        image = fixture.panel().grab().toImage();
    return image;
}

} // namespace

TEST(IslandRender, EverySizeInEveryAppearance)
{
    IslandFixture fixture;
    // The panel must stay shown across the many renders that follow.
    fixture.library.settings.setIslandDurationMode(IslandDurationMode::neverHide);
    fixture.makeController();
    const QString shot = fixture.library.folder + QStringLiteral("/Screenshot 2026-12-14 at 10.42.17.png");
    ASSERT_TRUE(sampleScreenshot().save(shot));
    ASSERT_TRUE(fixture.store().ingestScreenshot(shot, std::nullopt));
    fixture.store().waitForThumbnailRendering();
    // The loop first waits for thumbnail rendering, then polls until the first item has a
    // thumbnail, so the preview has a picture to show.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.store().items().first().thumbnail.has_value(); }));
    QDir().mkpath(renderFolder);

    QHash<QString, QColor> surfaces;
    for (const Look& appearance : looks) {
        for (const IslandSize size : allCases<IslandSize>()) {
            const QString name =
                QStringLiteral("island-%1-%2.png").arg(toRawValue(size), QLatin1String(appearance.name));
            SCOPED_TRACE(name.toStdString());
            const QImage image = render(fixture, appearance, size);
            ASSERT_TRUE(image.save(renderFolder + QLatin1Char('/') + name));
            const int side = int(panelSide(size));
            // The panel is square, with its side taken from panelSide for that size.
            EXPECT_EQ(image.size(), QSize(side, side));
            // Rounded corners: nothing drawn at the very corner, the surface just inside it.
            EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
            EXPECT_EQ(image.pixelColor(side / 2, side - 4).alpha(), 255);
            // The screenshot sits in the middle of the preview card.
            const IslandLayoutMetrics metrics = IslandLayoutMetrics::forSize(size);
            // The preview's centre is in the panel's middle across. Down, it is top padding plus
            // toolbar height plus toolbar-to-preview spacing plus half the preview height.
            const QPoint previewCentre(side / 2, int(metrics.topPadding + metrics.toolbarHeight
                                                     + metrics.toolbarToPreviewSpacing + metrics.previewHeight / 2));
            const QColor centre = image.pixelColor(previewCentre);
            EXPECT_GT(centre.blue(), centre.red()) << "the sample's blue desktop, not the card";
            // Keyed by look name and overwritten for each size, so the final checks see the last
            // size rendered. Only the plain light and dark entries are read.
            surfaces.insert(QLatin1String(appearance.name), image.pixelColor(side / 2, side - 4));
        }
    }
    EXPECT_LT(surfaces.value(QStringLiteral("dark")).lightness(), 80);
    EXPECT_GT(surfaces.value(QStringLiteral("light")).lightness(), 200);
}

TEST(IslandRender, TheEmptyLibrary)
{
    IslandFixture fixture;
    fixture.makeController();
    QDir().mkpath(renderFolder);
    // Only the plain light and dark looks, at the small size.
    for (const Look& appearance : {looks[0], looks[1]}) {
        const QImage image = render(fixture, appearance, IslandSize::small);
        ASSERT_TRUE(image.save(renderFolder + QStringLiteral("/island-empty-") + QLatin1String(appearance.name)
                               + QStringLiteral(".png")));
        // The small panel is expected to be 266 pixels square even with nothing in it.
        EXPECT_EQ(image.size(), QSize(266, 266));
    }
}
