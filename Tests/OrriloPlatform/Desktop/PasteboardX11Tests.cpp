#include "OrriloPlatform/Desktop/Pasteboard.h"
#include "OrriloPlatform/Desktop/X11Connection.h"
#include "OrriloPlatform/Desktop/X11EventWait.h"
#include "OrriloPlatform/Desktop/X11TimestampGuard.h"
#include "OtherXClient.h"
#include "StandardErrorCapture.h"
#include "TestEnvironment.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>
#include <QWindow>
#include <gtest/gtest.h>

#include <optional>
#include <xcb/xcb.h>

namespace {

struct Reading
{
    bool ok = false;
    QByteArray output;
};

// Reads the clipboard as another X client does, while this process keeps serving it.
Reading readWithXclip(const QString& target)
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                          QStringLiteral("-t"), target, QStringLiteral("-o")});
    if (!xclip.waitForStarted(10000))
        return {};
    if (!QTest::qWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, 20000)) {
        xclip.kill();
        xclip.waitForFinished();
        return {};
    }
    return {xclip.exitStatus() == QProcess::NormalExit && xclip.exitCode() == 0, xclip.readAllStandardOutput()};
}

bool ownsClipboard()
{
    return X11Connection::isOwnWindow(
        X11Connection::selectionOwner(X11Connection::atom(QByteArrayLiteral("CLIPBOARD"))));
}

// Lets the server's clock move on past its current time.
bool serverClockPasses()
{
    const auto start = X11Connection::serverTime();
    return start && QTest::qWaitFor([&] { return X11Connection::isLater(*X11Connection::serverTime(), *start); }, 1000);
}

QString uriOf(const QString& path) { return QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded()); }

bool runsOnX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb")
           && !QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty();
}

} // namespace

TEST(PasteboardOnX11, AnotherApplicationReadsTheImageAndTheFiles)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display";
    if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
        GTEST_SKIP() << "needs xclip";
    TestEnvironment environment;
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 90));
    const QString first = writeFile(environment.path(QStringLiteral("shots/Shot 1.png")), "x");
    const QString second = writeFile(environment.path(QStringLiteral("shots/Shot 2.png")), "x");

    Pasteboard::write(image, {first, second});
    ASSERT_TRUE(QTest::qWaitFor([] { return QGuiApplication::clipboard()->ownsClipboard(); }, 10000));

    const Reading targets = readWithXclip(QStringLiteral("TARGETS"));
    ASSERT_TRUE(targets.ok);
    for (const char* target : {"image/png", "text/uri-list", "x-special/gnome-copied-files"})
        EXPECT_TRUE(targets.output.split('\n').contains(target)) << target << " in " << targets.output.toStdString();

    const Reading png = readWithXclip(QStringLiteral("image/png"));
    ASSERT_TRUE(png.ok);
    QImage pasted;
    ASSERT_TRUE(pasted.loadFromData(png.output, "PNG"));
    EXPECT_EQ(pasted.convertToFormat(QImage::Format_RGB32), image);

    const QByteArray firstUrl = QUrl::fromLocalFile(first).toEncoded();
    const QByteArray secondUrl = QUrl::fromLocalFile(second).toEncoded();
    const Reading uris = readWithXclip(QStringLiteral("text/uri-list"));
    ASSERT_TRUE(uris.ok);
    EXPECT_EQ(uris.output.trimmed().split('\n').size(), 2);
    EXPECT_EQ(uris.output.simplified(), firstUrl + ' ' + secondUrl);

    const Reading copied = readWithXclip(QStringLiteral("x-special/gnome-copied-files"));
    ASSERT_TRUE(copied.ok);
    EXPECT_EQ(copied.output, "copy\n" + firstUrl + '\n' + secondUrl);

    Pasteboard::clearContents();
    EXPECT_TRUE(QTest::qWaitFor([] { return !QGuiApplication::clipboard()->ownsClipboard(); }, 10000));
    const Reading cleared = readWithXclip(QStringLiteral("image/png"));
    EXPECT_TRUE(!cleared.ok || cleared.output.isEmpty());
}

TEST(PasteboardOnX11, AWriteDatedBeforeTheClipboardLastChangedHandsTakesWhenRetriedAtTheServersTime)
{
    if (!runsOnX11())
        GTEST_SKIP() << "needs an X display and xclip";
    TestEnvironment environment;
    const QString first = writeFile(environment.path(QStringLiteral("first.png")), "x");
    const QString second = writeFile(environment.path(QStringLiteral("second.png")), "x");
    ASSERT_TRUE(Pasteboard::write(std::nullopt, {first}));
    ASSERT_TRUE(serverClockPasses());

    // Another program takes the clipboard at the server's time, later than any event this one has
    // handled: a write dated with this application's time comes before that change.
    OtherXClient other;
    ASSERT_TRUE(other.take("CLIPBOARD"));
    EXPECT_TRUE(Pasteboard::write(std::nullopt, {second}));
    EXPECT_TRUE(ownsClipboard());
    const Reading uris = readWithXclip(QStringLiteral("text/uri-list"));
    ASSERT_TRUE(uris.ok);
    EXPECT_EQ(QString::fromUtf8(uris.output).trimmed(), uriOf(second));
}

TEST(PasteboardOnX11, TimesOtherProgramsMakeUpNeitherSilenceTheClipboardNorGoUnserved)
{
    if (!runsOnX11())
        GTEST_SKIP() << "needs an X display and xclip";
    // Ways a time 20 days ahead of the server's (the wall-clock second, as pcmanfm writes it)
    // reaches the application.
    enum class Road { readerRequest, sentNotice, windowManagerMessage };
    for (const Road road : {Road::readerRequest, Road::sentNotice, Road::windowManagerMessage}) {
        SCOPED_TRACE(int(road));
        TestEnvironment environment;
        const QString first = writeFile(environment.path(QStringLiteral("first.png")), "x");
        const QString second = writeFile(environment.path(QStringLiteral("second.png")), "x");
        X11TimestampGuard guard;
        ASSERT_TRUE(Pasteboard::write(std::nullopt, {first}));
        OtherXClient other;
        QWindow window;
        window.create();
        const xcb_timestamp_t ahead = *X11Connection::serverTime() + 20u * 24 * 3600 * 1000;
        switch (road) {
        case Road::readerRequest: {
            // The reader is served all the same.
            const auto served = other.convert("CLIPBOARD", "text/uri-list", ahead);
            ASSERT_TRUE(served.has_value());
            EXPECT_EQ(QString::fromUtf8(*served).trimmed(), uriOf(first));
            ASSERT_TRUE(other.take("CLIPBOARD"));
            break;
        }
        case Road::sentNotice:
            ASSERT_TRUE(other.take("CLIPBOARD"));
            other.sendPropertyNotice(window.winId(), ahead);
            ASSERT_TRUE(X11EventWait::until(
                [&](const xcb_generic_event_t& event) {
                    return (event.response_type & ~0x80) == XCB_PROPERTY_NOTIFY
                           && reinterpret_cast<const xcb_property_notify_event_t&>(event).window == window.winId();
                },
                std::chrono::seconds(10)));
            break;
        case Road::windowManagerMessage:
            ASSERT_TRUE(other.take("CLIPBOARD"));
            other.sendTakeFocus(window.winId(), ahead);
            ASSERT_TRUE(X11EventWait::until(
                [&](const xcb_generic_event_t& event) {
                    return (event.response_type & ~0x80) == XCB_CLIENT_MESSAGE
                           && reinterpret_cast<const xcb_client_message_event_t&>(event).window == window.winId();
                },
                std::chrono::seconds(10)));
            break;
        }

        // The next copy takes: the application's time is no later than the server's clock.
        StandardErrorCapture log;
        EXPECT_TRUE(Pasteboard::write(std::nullopt, {second}));
        EXPECT_TRUE(ownsClipboard());
        EXPECT_FALSE(log.text().contains("Failed to copy")) << log.text().toStdString();
        const Reading uris = readWithXclip(QStringLiteral("text/uri-list"));
        ASSERT_TRUE(uris.ok);
        EXPECT_EQ(QString::fromUtf8(uris.output).trimmed(), uriOf(second));
    }
}

TEST(PasteboardOnX11, ADropTargetThatAsksWithAMadeUpTimeGetsTheDraggedFiles)
{
    if (!runsOnX11())
        GTEST_SKIP() << "needs an X display and xclip";
    X11TimestampGuard guard;
    // The drag's selection, owned by this application as Qt owns it during a drag.
    xcb_connection_t* c = X11Connection::connection();
    const xcb_window_t source = X11Connection::createHelperWindow(XCB_EVENT_MASK_NO_EVENT);
    xcb_set_selection_owner(c, source, X11Connection::atom(QByteArrayLiteral("XdndSelection")),
                            *X11Connection::serverTime());
    auto* dragged = new QMimeData;
    dragged->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/Dragged Shot.png"))});
    X11TimestampGuard::setOutgoingDrag(dragged);

    OtherXClient target;
    const xcb_timestamp_t ahead = *X11Connection::serverTime() + 20u * 24 * 3600 * 1000;
    const auto received = target.convert("XdndSelection", "text/uri-list", ahead);
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(received->trimmed(), QByteArray("file:///tmp/Dragged%20Shot.png"));
    // What the drag does not carry is left to Qt, which knows no such drag and refuses.
    EXPECT_FALSE(target.convert("XdndSelection", "image/png", ahead).has_value());

    // Once the drag's data is gone, nothing is answered from it.
    delete dragged;
    EXPECT_FALSE(target.convert("XdndSelection", "text/uri-list", ahead).has_value());
    X11Connection::destroyWindow(source);
}

TEST(PasteboardOnX11, AWriteTheServerRefusesTwiceIsAnsweredFalseAndLogged)
{
    if (!runsOnX11())
        GTEST_SKIP() << "needs an X display and xclip";
    TestEnvironment environment;
    const QString path = writeFile(environment.path(QStringLiteral("shot.png")), "x");
    // Unguarded, Qt takes the time of a notice another program sends as its own, here a minute
    // ahead of the server: every request it dates in that minute lies in the server's future. (This
    // test's process keeps that time; each test runs in a process of its own.)
    const xcb_window_t window = X11Connection::createHelperWindow(XCB_EVENT_MASK_NO_EVENT);
    OtherXClient other;
    other.sendPropertyNotice(window, *X11Connection::serverTime() + 60000);
    ASSERT_TRUE(X11EventWait::until(
        [&](const xcb_generic_event_t& event) {
            return (event.response_type & ~0x80) == XCB_PROPERTY_NOTIFY
                   && reinterpret_cast<const xcb_property_notify_event_t&>(event).window == window;
        },
        std::chrono::seconds(10)));
    ASSERT_TRUE(other.take("CLIPBOARD"));

    StandardErrorCapture log;
    EXPECT_FALSE(Pasteboard::write(std::nullopt, {path}));
    EXPECT_FALSE(ownsClipboard());
    EXPECT_TRUE(log.text().contains("Failed to copy to the clipboard: the X server kept another owner"))
        << log.text().toStdString();
    X11Connection::destroyWindow(window);
}

namespace {

// A PNG as another program writes it: stored without compression, so that no encoding of its
// picture gives its bytes again.
QByteArray storedPng(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(100);
    writer.write(image);
    return bytes;
}

// Larger stored than one piece of a transfer: it goes to the asker in several pieces.
QImage stripes()
{
    QImage image(1200, 800, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, ((x + y) * 3) % 256));
    return image;
}

// Copies the file; whether another program finds its picture offered beside it at once.
bool copyWithItsPicture(const QString& path)
{
    return Pasteboard::writeFiles({path}) && readWithXclip(QStringLiteral("TARGETS")).output.contains("image/png");
}

} // namespace

// Another program pastes the file's own bytes as "image/png"; a format the picture does not hold
// yet is encoded off the GUI thread while the request waits, and then served. Both are larger than
// one piece of a transfer.
TEST(PasteboardOnX11, AnotherProgramPastesTheFilesOwnBytesAndAnyOtherFormatEncodedForIt)
{
    if (!runsOnX11())
        GTEST_SKIP() << "needs an X display and xclip";
    TestEnvironment environment;
    const QByteArray png = storedPng(stripes());
    const QString path = writeFile(environment.path(QStringLiteral("Shot.png")), png);
    ASSERT_TRUE(copyWithItsPicture(path));

    const Reading targets = readWithXclip(QStringLiteral("TARGETS"));
    for (const char* target : {"image/png", "image/bmp", "text/uri-list", "x-special/gnome-copied-files"})
        EXPECT_TRUE(targets.output.split('\n').contains(target)) << target << " in " << targets.output.toStdString();
    ASSERT_GT(png.size(), 2 * 1024 * 1024);
    const Reading own = readWithXclip(QStringLiteral("image/png"));
    ASSERT_TRUE(own.ok);
    EXPECT_EQ(own.output, png);
    const Reading uris = readWithXclip(QStringLiteral("text/uri-list"));
    EXPECT_EQ(QString::fromUtf8(uris.output).trimmed(), uriOf(path));

    const Reading bitmap = readWithXclip(QStringLiteral("image/bmp"));
    ASSERT_TRUE(bitmap.ok);
    EXPECT_EQ(QImage::fromData(bitmap.output, "BMP").convertToFormat(QImage::Format_RGB32), stripes());
}

// A format that can no longer be encoded (the file changed since it was copied) is refused at
// once, while the bytes read before are still pasted.
TEST(PasteboardOnX11, ARequestForAFormatThatCannotBeEncodedIsRefused)
{
    if (!runsOnX11())
        GTEST_SKIP() << "needs an X display and xclip";
    TestEnvironment environment;
    const QByteArray png = storedPng(stripes());
    const QString path = writeFile(environment.path(QStringLiteral("Shot.png")), png);
    ASSERT_TRUE(copyWithItsPicture(path));
    Pasteboard::waitForPictures();
    writeFile(path, "no longer an image");

    const Reading bitmap = readWithXclip(QStringLiteral("image/bmp"));
    EXPECT_FALSE(bitmap.ok && !bitmap.output.isEmpty());
    EXPECT_FALSE(readWithXclip(QStringLiteral("TARGETS")).output.contains("image/bmp"));
    const Reading own = readWithXclip(QStringLiteral("image/png"));
    ASSERT_TRUE(own.ok);
    EXPECT_EQ(own.output, png);
}
