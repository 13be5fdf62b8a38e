/*
 * Tests the two ways an image reaches the editor: dropped on the editor card of the status-bar
 * popover, or opened from the menu by path. The fixture builds a delegate with its own
 * diagnostics, tracker, editor logger and editor manager, and writes small PNG pictures into a
 * temporary environment. A test passes when the editor manager holds a controller for the expected
 * path, and holds none for paths that are not existing image files.
 */
#include "App/AppDelegate.h"
#include "App/StatusBarController.h"
#include "Editor/Logging/EditorInteractionLogger.h"
#include "OrriloSupport/OrriloReleaseTestDiagnostics.h"
#include "Services/AnalyticsTracker.h"
#include "Services/BackendConfiguration.h"
#include "Services/QuickLookPreviewController.h"
#include "TestEnvironment.h"
#include "UI/Editor/DesktopEditorServices.h"
#include "UI/Editor/ScreenshotEditorManager.h"
#include "UI/Editor/ScreenshotEditorWindowController.h"
#include "UI/StatusBar/ActionCard.h"
#include "UI/StatusBar/StatusMenuPopoverView.h"
#include "Utilities/AppVersion.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct EditorEntryFixture
{
    TestEnvironment environment;
    // Built from an empty environment map, so none of the test variables are set.
    OrriloReleaseTestConfiguration configuration{OrriloReleaseTestConfiguration::Environment{}};
    OrriloReleaseTestDiagnostics diagnostics{configuration};
    AnalyticsTracker tracker{BackendConfiguration::current(), AppVersion::current(),
                             [] { return QStringLiteral("editor-entry-tests"); }};
    EditorInteractionLogger editorLogger{environment.path(QStringLiteral("editor.log")),
                                         environment.path(QStringLiteral("editor-fallback.log"))};
    ScreenshotEditorManager editorManager{DesktopEditorServices::make(
        editorLogger, tracker, QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))};
    QuickLookPreviewController quickLook;
    // Declared last so every member it receives is constructed before it.
    AppDelegate delegate{configuration, diagnostics, tracker, editorManager, quickLook};

    QString image(const QString& name)
    {
        const QString path = environment.path(name);
        // A plain 40 by 30 fill is enough; the picture's content is never checked.
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        // Saved as PNG whatever the extension, so acceptance below follows the name: the .gif is
        // refused although its bytes match those of the accepted .JPG.
        picture.save(path, "PNG");
        return path;
    }

    // Drops the URI list on the editor card of the delegate's own action popover.
    void dropOnEditorCard(const QByteArray& uriList)
    {
        // The popover and its editor card exist only once the status bar is bootstrapped, so this
        // must come before the card is looked up.
        delegate.bootstrapStatusBarIfNeeded();
        ActionCard* card = delegate.statusBarController()->actionView()->editorCard();
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"), uriList);
        // An enter event precedes the drop, as during a real drag, so the card sees the same
        // sequence of events.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(card, &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(card, &drop);
        // Pending events are handled once here; the test still polls afterwards in case opening
        // takes longer.
        QApplication::processEvents();
    }
};

} // namespace

TEST(EditorEntry, AnImageDroppedOnTheEditorCardOpensInTheEditor)
{
    EditorEntryFixture fixture;
    const QString shot = fixture.image(QStringLiteral("Shot.JPG"));
    // A URI list ends each entry with CR LF, so the encoded file URL plus that ending is a list of
    // one.
    fixture.dropOnEditorCard(QUrl::fromLocalFile(shot).toEncoded() + "\r\n");
    // Opens although the extension is upper case.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.editorManager.controller(shot) != nullptr; }, 2000));
}

TEST(EditorEntry, OnlyExistingImageFilesOpen)
{
    EditorEntryFixture fixture;
    const QString gif = fixture.image(QStringLiteral("animation.gif"));
    const QString folder = fixture.environment.path(QStringLiteral("looks-like.png"));
    QDir().mkpath(folder);
    const QString missing = fixture.environment.path(QStringLiteral("gone.png"));
    // Four refusals: a GIF, a folder whose name ends in .png, a missing file, and a relative
    // string that names no file.
    for (const QString& path : {gif, folder, missing, QStringLiteral("not a path.png")}) {
        SCOPED_TRACE(path.toStdString());
        fixture.delegate.openEditorFromMenu(path);
        EXPECT_EQ(fixture.editorManager.controller(path), nullptr);
    }
    const QString tiff = fixture.image(QStringLiteral("scan.tiff"));
    // A path spelled with a redundant folder step is opened under its clean spelling.
    fixture.delegate.openEditorFromMenu(fixture.environment.path(QStringLiteral("./scan.tiff")));
    EXPECT_NE(fixture.editorManager.controller(tiff), nullptr);
}
