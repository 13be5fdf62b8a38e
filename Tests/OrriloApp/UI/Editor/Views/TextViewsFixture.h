#pragma once

#include "Editor/State/EditorState.h"
#include "EditorTestContext.h"

#include <QImage>
#include <QPalette>
#include <QRectF>
#include <QWidget>
#include <memory>

// Something that looks like a screenshot of a desktop window.
QImage sampleScreenshot(QSize size = QSize(1440, 900));
// The light or the dark appearance's palette.
QPalette appearancePalette(bool dark);

// Switches the application palette to an appearance for one scope.
class AppearancePalette
{
public:
    explicit AppearancePalette(bool dark);
    ~AppearancePalette();

private:
    QPalette m_saved;
};

// An editor state on a screenshot file and a shown stand-in canvas (900 x 600) that the views under
// test are placed on, with the screenshot drawn in its image rectangle.
class TextViewsFixture
{
public:
    explicit TextViewsFixture(QSize screenshotPixels = QSize(1440, 900));

    EditorTestContext context;
    QString screenshotPath;
    std::unique_ptr<EditorState> state;
    std::unique_ptr<QWidget> canvas;

    // Where the screenshot is drawn on the stand-in canvas.
    QRectF imageRect() const;
    // Lets the state announce its changes and queued work run.
    static void settle();
    QImage grabCanvas() const;
};
