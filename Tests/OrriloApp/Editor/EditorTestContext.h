#pragma once

#include "Editor/Logging/EditorInteractionLogger.h"
#include "Editor/State/EditorServices.h"
#include "Editor/State/EditorState.h"
#include "FileSizeLimit.h"
#include "Services/AnalyticsTracker.h"
#include "TestEnvironment.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <optional>

// A private home, an interaction log in it, a tracker and recorders in place of the desktop's
// share picker and file manager: what an editor needs, for one test.
class EditorTestContext
{
public:
    struct SharedFiles
    {
        QStringList filePaths;
        QWidget* view = nullptr;
        QRect anchor;
        Qt::Edge edge = Qt::TopEdge;
    };

    // The live readings the editor consults, as plain values: what the services hand out.
    struct SystemInputValues
    {
        Qt::KeyboardModifiers modifiers;
        QPointF mouseLocation;
        bool leftButtonPressed = false;
        // Seconds since the reference date.
        double now = 700000000;
        std::optional<qint64> keyWindowNumber;
    };

    // The tracker posts to the backend given, else to the one this process names.
    explicit EditorTestContext(const QUrl& analyticsBackend = QUrl());
    ~EditorTestContext();

    TestEnvironment& environment() { return m_environment; }
    EditorInteractionLogger& logger() { return *m_logger; }
    EditorServices services();
    QString logFile() const;
    QString fallbackLogFile() const;
    // The lines of the interaction log without their times.
    QStringList loggedMessages() const;
    QString screenshotFolder() const;
    QString downloadsFolder() const;

    // A state for the file; its saves and renames are recorded below.
    std::unique_ptr<EditorState> makeState(const QString& fileURL);

    SystemInputValues input;
    QStringList savedFiles;
    QList<QPair<QString, QString>> renamedFiles;
    QList<SharedFiles> shares;
    QStringList revealedFiles;

private:
    TestEnvironment m_environment;
    std::unique_ptr<EditorInteractionLogger> m_logger;
    std::unique_ptr<AnalyticsTracker> m_analytics;
};

// Annotations to put into a state.
EditorAnnotation makeAnnotation(EditorTool tool, const QPointF& start, const QPointF& end, double lineWidth = 5);
EditorAnnotation makeText(const QPointF& start, double width, const QString& text);
EditorAnnotation makePen(const QList<QPointF>& points);

// Whether file permissions bind this process (they do not for root).
bool permissionsApply();

// Saves the image declaring `dotsPerInch` (72: a point per pixel); returns the path.
QString saveImage(QImage image, const QString& path, int dotsPerInch = 72, const char* format = "PNG");
// Writes a PNG of the size in pixels, filled with `fill`. Returns the path.
QString writeTestPng(const QString& path, QSize pixels, const QColor& fill = QColor(40, 120, 200),
                     int dotsPerInch = 72);
// A PNG with four quadrants: red top-left, green top-right, blue bottom-left, yellow bottom-right.
QString writeQuadrantPng(const QString& path, QSize pixels, int dotsPerInch = 72);
// Where the tests put the images people look at.
QString rendersFolder();
void saveRender(const QImage& image, const QString& name);
// True when the colours differ by at most `tolerance` in each channel.
bool colorNear(const QColor& actual, const QColor& expected, int tolerance = 3);
