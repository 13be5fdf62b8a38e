#pragma once

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>

// A 4K screenshot that decodes like one: a desktop, windows with text lines and a grainy photo.
inline QImage screenshotPicture()
{
    QImage image(3840, 2160, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient desktop(0, 0, 3840, 2160);
    desktop.setColorAt(0, QColor(58, 92, 140));
    desktop.setColorAt(1, QColor(170, 120, 160));
    painter.fillRect(image.rect(), desktop);
    QRandomGenerator random(2160);
    for (int window = 0; window < 3; ++window) {
        const QRect frame(900 + window * 900, 160 + window * 120, 1500, 1300);
        painter.fillRect(frame, QColor(248, 248, 250));
        for (int row = 0; row < 40; ++row)
            painter.fillRect(
                QRect(frame.left() + 40, frame.top() + 100 + row * 28, 300 + int(random.bounded(1000)), 12),
                QColor(60, 60, 70));
    }
    painter.end();
    for (int y = 1500; y < 2100; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 200; x < 1400; ++x) {
            const int grain = int(random.bounded(24));
            line[x] = qRgb(90 + x / 12 + grain, 120 + y / 30 + grain, 60 + grain);
        }
    }
    return image;
}

// An 8K screenshot: four 4K ones, mirrored into each other, each with a photo of its own across
// most of it (some 30 MB as PNG, as an 8K screen of pictures is).
inline QImage eightKScreenshotPicture()
{
    const QImage quarter = screenshotPicture();
    QImage image(7680, 4320, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int tile = 0; tile < 4; ++tile)
        painter.drawImage((tile % 2) * 3840, (tile / 2) * 2160, quarter.mirrored(tile % 2, tile / 2));
    painter.end();
    QRandomGenerator random(4320);
    for (int tile = 0; tile < 4; ++tile) {
        const QRect photo((tile % 2) * 3840 + 100, (tile / 2) * 2160 + 100, 2400, 1800);
        for (int y = photo.top(); y <= photo.bottom(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = photo.left(); x <= photo.right(); ++x) {
                const int grain = int(random.bounded(40));
                line[x] = qRgb((x / 9 + grain) % 256, (y / 7 + grain) % 256, (x + y) / 30 % 200 + grain);
            }
        }
    }
    return image;
}
