/*
 * Extends IslandFixture with a controller on a library whose island never hides by itself, so its
 * content stays shown while a test works on it. Tests add screenshots with addSampleScreenshot,
 * pick a look with setLook, then take pictures with grab or grabOverDesktop. Both call settle
 * first, so a capture waits for the image read, the preview's entrance and the palette change to
 * finish. renderPath gives the file a picture is saved to.
 */
#pragma once

#include "IslandFixture.h"
#include "UI/Island/IslandOverlayRootView.h"
#include "UI/Island/Preview/MainPreview.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QTest>

// An island with its content on a real library, shown, with helpers to wait until what it shows
// has settled and to take pictures of it.
struct IslandContentFixture : IslandFixture
{
    struct Look
    {
        // The values are written to the portal's color-scheme and contrast settings. setLook
        // treats colorScheme 1 as dark and any other value as light, and contrast 1 as increased
        // contrast.
        const char* name;
        uint colorScheme;
        uint contrast;
    };

    static constexpr Look light{"light", 2, 0};
    static constexpr Look dark{"dark", 1, 0};
    static constexpr Look lightContrast{"light-contrast", 2, 1};
    static constexpr Look darkContrast{"dark-contrast", 1, 1};

    IslandContentFixture()
    {
        // Set before the controller is made, so the setting is in place from the start.
        library.settings.setIslandDurationMode(IslandDurationMode::neverHide);
        makeController();
    }

    // Casts without a check: the panel's content view must be an IslandOverlayRootView.
    IslandOverlayRootView& root() { return *static_cast<IslandOverlayRootView*>(panel().contentView()); }
    MainPreview& preview() { return *root().preview(); }

    // Something that looks like a screenshot of a desktop window.
    static QImage sampleScreenshot(QSize size = QSize(1440, 900), QColor desktop = QColor(58, 110, 165))
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(desktop);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Everything is drawn in a 1440 × 900 space scaled to the requested size, so any size gets
        // the same layout: 720 × 450 scales by 0.5.
        painter.scale(size.width() / 1440.0, size.height() / 900.0);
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
        const QColor bars[] = {QColor(90, 140, 220), QColor(240, 150, 70), QColor(110, 190, 120),
                               QColor(200, 100, 160)};
        // The bars share a baseline 80 above the window's bottom, with heights of 120, 180, 240
        // and 300.
        for (int i = 0; i < 4; ++i) {
            painter.setBrush(bars[i]);
            painter.drawRoundedRect(
                QRect(window.left() + 330 + i * 170, window.bottom() - 80 - (i + 2) * 60, 110, (i + 2) * 60), 8, 8);
        }
        painter.setBrush(QColor(200, 204, 212));
        for (int i = 0; i < 8; ++i)
            painter.drawRoundedRect(QRect(window.left() + 24, window.top() + 90 + i * 44, 200 - (i % 3) * 40, 14), 7,
                                    7);
        return image;
    }

    // A screenshot file in the library, with its thumbnail rendered, selected.
    QString addSampleScreenshot(const QString& name, QColor desktop = QColor(58, 110, 165))
    {
        // The file goes in the library folder under the given name; a name already in use is
        // overwritten.
        const QString path = library.folder + QLatin1Char('/') + name;
        sampleScreenshot(QSize(1440, 900), desktop).save(path);
        store().ingestScreenshot(path, std::nullopt);
        store().waitForThumbnailRendering();
        // Waits until the newest item is this file and its thumbnail exists. qWaitFor's result is
        // ignored, so the path is returned even after a timeout.
        QTest::qWaitFor([&] {
            return !store().items().isEmpty() && store().items().first().fileURL == path
                   && store().thumbnails().thumbnail(store().items().first().id).has_value();
        });
        return path;
    }

    void setLook(const Look& look)
    {
        portal->setAppearanceSetting(QStringLiteral("color-scheme"), look.colorScheme);
        portal->setAppearanceSetting(QStringLiteral("contrast"), look.contrast);
        const IslandAppearanceStyle style =
            look.colorScheme == 1 ? IslandAppearanceStyle::dark : IslandAppearanceStyle::light;
        const IslandOverlayPresentationState& state = controller->presentationState();
        // Waits until the presentation state reflects both settings.
        QTest::qWaitFor(
            [&] { return state.appearanceStyle() == style && state.increaseContrast() == (look.contrast == 1); });
    }

    // Waits until the picture is read, the new picture has made its entrance and the palette has
    // finished changing.
    void settle()
    {
        // Waits for the preview's reads, then processEvents lets pending events run before the
        // conditions are checked.
        preview().imageSource().waitForReads();
        QCoreApplication::processEvents();
        const IslandOverlayPresentationState& state = controller->presentationState();
        // The target tokens are computed fresh from the state; when the root's tokens equal them,
        // the palette change has finished.
        const IslandThemeTokens target =
            IslandThemeTokens::forAppearance(state.appearanceStyle(), state.increaseContrast());
        // Darkness is 1 in the dark style and 0 otherwise.
        const double darkness = state.appearanceStyle() == IslandAppearanceStyle::dark ? 1 : 0;
        QTest::qWaitFor([&] {
            return !preview().isRevealing() && preview().revealOpacity() == 1 && root().tokens() == target
                   && preview().inputs().darkness == darkness;
        });
    }

    QImage grab()
    {
        settle();
        return panel().grab().toImage();
    }

    // The island as a desktop that composites windows shows it, over a desktop picture.
    QImage grabOverDesktop(bool dark)
    {
        // Translucency is on only for this grab and is turned off again afterwards, so later grabs
        // stay opaque.
        root().setTranslucent(true);
        settle();
        const QImage island = panel().grab().toImage();
        const int margin = 28;
        // The desktop adds 28 on every side: a 300 × 400 island gives a 356 × 456 picture.
        QImage desktop(island.size() + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&desktop);
        QLinearGradient wallpaper(0, 0, desktop.width(), desktop.height());
        wallpaper.setColorAt(0, dark ? QColor(32, 44, 78) : QColor(120, 170, 230));
        wallpaper.setColorAt(1, dark ? QColor(70, 30, 64) : QColor(245, 190, 150));
        // The gradient covers every pixel, and drawImage composes the island's alpha over it.
        painter.fillRect(desktop.rect(), wallpaper);
        painter.drawImage(margin, margin, island);
        painter.end();
        root().setTranslucent(false);
        return desktop;
    }

    static QString renderPath(const QString& name)
    {
        // The folder is created first. The path joins ORRILO_RENDER_DIR, "/", the name and ".png".
        QDir().mkpath(QStringLiteral(ORRILO_RENDER_DIR));
        return QStringLiteral(ORRILO_RENDER_DIR "/") + name + QStringLiteral(".png");
    }
};
