#include "DBusDaemon.h"
#include "FakeStatusNotifierWatcher.h"
#include "GlyphContrast.h"
#include "OrriloPlatform/Windows/StatusItem.h"
#include "OrriloPlatform/Windows/StatusNotifierItem.h"
#include "OrriloPlatform/Windows/TrayIconImage.h"
#include "UI/Common/BrandCaptureIconFactory.h"

#include <QDir>
#include <QPainter>
#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// The panels of xfce4-panel 4.18 (Adwaita, light and dark), as measured on the screen.
const QColor lightPanel(0xf4, 0xf3, 0xf2);
const QColor darkPanel(0x35, 0x35, 0x35);

QImage fromPixmap(const StatusNotifierItem::Pixmap& pixmap)
{
    QImage image(pixmap.width, pixmap.height, QImage::Format_ARGB32);
    const auto* source = reinterpret_cast<const quint32*>(pixmap.bytes.constData());
    for (int y = 0; y < pixmap.height; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < pixmap.width; ++x)
            line[x] = qFromBigEndian(*source++);
    }
    return image;
}

// Where the mark's glyph lies in an icon of that side: the pixels it covers fully.
QImage glyphOf(const QImage& mark, int side) { return TrayIconImage::render(mark, true, side, QColor(Qt::black)); }

} // namespace

// A tray of StatusNotifierItems tells nothing of its panel: the icon it reads is drawn for a panel
// of the desktop's appearance, and its glyph contrasts at least 3:1 with such a panel at every
// size the tray may pick.
TEST(TrayIconContrast, TheStatusNotifierIconReadsOnAPanelOfTheDesktopsAppearance)
{
    DBusDaemon daemon;
    const QDBusConnection bus = QDBusConnection::connectToBus(daemon.address(), QStringLiteral("tray-contrast"));
    // The application's own mark: thin strokes that fade first when scaled down.
    const BrandCaptureIconFactory::StatusImage mark = BrandCaptureIconFactory::menuBarStatusImage(13, false);
    ASSERT_TRUE(mark.isTemplate);
    {
        StatusItem item(true, bus);
        item.setImage(mark.image, true);
        item.show();
        // The tray arrives after the item, which follows it without asking while it waits: the
        // tray answers from this same thread.
        FakeStatusNotifierWatcher watcher(daemon.address());
        ASSERT_TRUE(watcher.isRegistered());
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return item.presentation() == StatusItem::Presentation::statusNotifierItem; }, 5000));
        QDir().mkpath(QStringLiteral(ORRILO_RENDER_DIR));
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(dark ? "dark desktop" : "light desktop");
            item.setDarkAppearance(dark);
            const QColor panel = dark ? darkPanel : lightPanel;
            const QList<StatusNotifierItem::Pixmap> pixmaps = item.statusNotifierItem()->iconPixmaps();
            ASSERT_EQ(pixmaps.size(), qsizetype(std::size(TrayIconImage::standardSides)));
            for (const StatusNotifierItem::Pixmap& pixmap : pixmaps) {
                SCOPED_TRACE(pixmap.width);
                const QImage shown = GlyphContrast::over(fromPixmap(pixmap), panel);
                EXPECT_GE(GlyphContrast::of(shown, glyphOf(mark.image, pixmap.width), panel), 3.0);
                if (pixmap.width == 22)
                    shown.scaled(176, 176, Qt::KeepAspectRatio, Qt::FastTransformation)
                        .save(QStringLiteral(ORRILO_RENDER_DIR "/status-notifier-icon-%1.png")
                                  .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));
            }
        }
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("tray-contrast"));
}
