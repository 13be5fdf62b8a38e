#pragma once

#include "EditorTestContext.h"
#include "UI/Editor/ScreenshotEditorWindow.h"

#include <QImage>
#include <QPalette>
#include <memory>

class EditorCanvasView;
class EditorRootView;
class EditorToolbar;

// Something that looks like a screenshot of a desktop window (1440 x 900).
QImage sampleScreenshot();
QPalette darkEditorPalette();

// Switches the application palette to a dark appearance for one scope.
class DarkAppearance
{
public:
    explicit DarkAppearance(bool dark);
    ~DarkAppearance();

private:
    QPalette m_saved;
    bool m_active;
};

// One editor window on a screenshot file, shown at its opening size on the offscreen platform.
class EditorViewFixture
{
public:
    EditorViewFixture();
    explicit EditorViewFixture(const QImage& screenshot, const QString& name = QStringLiteral("Shot.png"));

    EditorTestContext context;
    QString screenshotPath;
    std::unique_ptr<ScreenshotEditorWindow> window;

    EditorState& state() const { return window->state(); }
    EditorRootView* root() const;
    EditorCanvasView* canvas() const;
    EditorToolbar* toolbar() const;
    // The image rectangle of the canvas, in window coordinates.
    QRectF imageRectInWindow() const;
    // A normalised image point in window coordinates.
    QPointF windowPoint(const QPointF& normalized) const;
    // Lets the editor announce its changes and the views follow them.
    void settle() const;
    // The window as drawn now, at one or two device pixels per point.
    QImage grab(double scale = 1) const;

    void openWindow(const QString& path);
};

// An annotation of the kind with the points and colour given.
EditorAnnotation makeAnnotation(EditorTool tool, QPointF start, QPointF end, QColor color, double lineWidth = 5);
