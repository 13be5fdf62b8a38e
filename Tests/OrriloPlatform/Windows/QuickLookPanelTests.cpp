#include "ImageKinds.h"
#include "OrriloPlatform/Windows/QuickLookPanel.h"
#include "RenderOutput.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

QString writePng(const QString& path, QColor colour)
{
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(colour);
    image.setDotsPerMeterX(2835); // 72 dpi: one pixel a point
    image.setDotsPerMeterY(2835);
    image.save(path, "PNG");
    return path;
}

QColor centreColour(QWidget* widget)
{
    const QImage image = widget->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Once the panel has read the file at its current index.
bool loaded(QuickLookPanel* panel)
{
    return QTest::qWaitFor([panel] { return !panel->isLoading(); }, 20000);
}

// The shared panel over a list of files that the test can change.
class QuickLookPanelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        files = {writePng(environment.path(QStringLiteral("red.png")), Qt::red),
                 writeFile(environment.path(QStringLiteral("notes.png")), "not an image"),
                 writePng(environment.path(QStringLiteral("blue.png")), Qt::blue)};
        panel = QuickLookPanel::sharedPanel();
        panel->setDataSource({[this] { return int(files.size()); },
                              [this](int index) -> std::optional<QString> {
                                  if (index < 0 || index >= files.size())
                                      return std::nullopt;
                                  return files.at(index);
                              }});
        panel->setCurrentPreviewItemIndex(0);
    }

    void TearDown() override
    {
        panel->orderOut();
        panel->setDataSource({});
    }

    TestEnvironment environment;
    QStringList files;
    QuickLookPanel* panel = nullptr;
};

} // namespace

TEST_F(QuickLookPanelTest, IsOneSharedPanel)
{
    EXPECT_TRUE(QuickLookPanel::sharedPanelExists());
    EXPECT_EQ(QuickLookPanel::sharedPanel(), panel);
}

TEST_F(QuickLookPanelTest, ShowsAndHides)
{
    EXPECT_FALSE(panel->isPanelVisible());
    panel->makeKeyAndOrderFront();
    EXPECT_TRUE(panel->isPanelVisible());
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    const QRect screen = panel->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(panel->frameGeometry())) << panel->width() << "x" << panel->height();
    panel->orderOut();
    EXPECT_FALSE(panel->isPanelVisible());
}

TEST_F(QuickLookPanelTest, ShowsTheImageAtTheCurrentIndexAndTheNameOfOtherFiles)
{
    panel->makeKeyAndOrderFront();
    EXPECT_EQ(panel->currentPath(), files.at(0));
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("red.png"));
    ASSERT_TRUE(loaded(panel));
    EXPECT_EQ(centreColour(panel), QColor(Qt::red));

    panel->setCurrentPreviewItemIndex(1);
    EXPECT_EQ(panel->currentPath(), files.at(1));
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("notes.png"));
    ASSERT_TRUE(loaded(panel));
    EXPECT_NE(centreColour(panel), QColor(Qt::red));
    EXPECT_NE(centreColour(panel), QColor(Qt::blue));

    panel->setCurrentPreviewItemIndex(2);
    ASSERT_TRUE(loaded(panel));
    EXPECT_EQ(centreColour(panel), QColor(Qt::blue));
}

// The file is read off the GUI thread: until then the panel shows its background alone, and of
// reads asked one after the other only the latest shows.
TEST_F(QuickLookPanelTest, ReadsOffTheGuiThreadAndShowsOnlyTheLatestFileAskedFor)
{
    panel->makeKeyAndOrderFront();
    ASSERT_TRUE(loaded(panel));
    const QColor background = panel->palette().color(QPalette::Window);
    QSignalSpy loads(panel, &QuickLookPanel::currentItemLoaded);

    panel->setCurrentPreviewItemIndex(1);
    panel->setCurrentPreviewItemIndex(2);
    EXPECT_TRUE(panel->isLoading());
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("blue.png"));
    EXPECT_EQ(centreColour(panel), background);
    ASSERT_TRUE(loaded(panel));
    EXPECT_EQ(centreColour(panel), QColor(Qt::blue));
    // Later results of the overtaken read would show now.
    QCoreApplication::processEvents();
    EXPECT_EQ(loads.count(), 1);
    EXPECT_EQ(centreColour(panel), QColor(Qt::blue));
}

namespace {

// Opens of the files of a folder, by name, as the kernel reports them.
class FileOpens
{
public:
    explicit FileOpens(const QString& folder) : m_descriptor(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        inotify_add_watch(m_descriptor, QFile::encodeName(folder).constData(), IN_OPEN);
    }
    ~FileOpens() { ::close(m_descriptor); }

    // The opens of that file since the last count.
    int take(const QString& name)
    {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t length; (length = ::read(m_descriptor, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0)
                    ++m_opens[QFile::decodeName(event->name)];
                at += sizeof(inotify_event) + event->len;
            }
        }
        return m_opens.take(name);
    }

private:
    int m_descriptor;
    QHash<QString, int> m_opens;
};

} // namespace

// The panel asked for the same file several times in one turn of the event loop (as the preview
// command does: the index, then a reload) reads it once.
TEST_F(QuickLookPanelTest, AFileAskedForSeveralTimesAtOnceIsReadOnce)
{
    FileOpens opens(QFileInfo(files.at(0)).absolutePath());
    panel->makeKeyAndOrderFront();
    ASSERT_TRUE(loaded(panel));
    panel->setCurrentPreviewItemIndex(2);
    ASSERT_TRUE(loaded(panel));
    opens.take(QStringLiteral("red.png"));

    panel->setCurrentPreviewItemIndex(0);
    ASSERT_TRUE(loaded(panel));
    const int once = opens.take(QStringLiteral("red.png"));
    ASSERT_GT(once, 0);

    panel->setCurrentPreviewItemIndex(2);
    ASSERT_TRUE(loaded(panel));
    opens.take(QStringLiteral("red.png"));
    panel->setCurrentPreviewItemIndex(0);
    panel->reloadData();
    panel->reloadData();
    ASSERT_TRUE(loaded(panel));
    EXPECT_EQ(centreColour(panel), QColor(Qt::red));
    EXPECT_EQ(opens.take(QStringLiteral("red.png")), once);
}

// Pictures for people: a screenshot, a file that is no image, and a file still being read, in the
// light and the dark appearance.
TEST_F(QuickLookPanelTest, RendersAPictureAFileAndAReadUnderWayInBothAppearances)
{
    panel->makeKeyAndOrderFront();
    panel->resize(420, 320);
    for (const bool dark : {false, true}) {
        const RenderOutput::DarkAppearance appearance(dark);
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        panel->setPalette(QApplication::palette());
        panel->setCurrentPreviewItemIndex(0);
        EXPECT_TRUE(RenderOutput::save(RenderOutput::grab(panel), QStringLiteral("quick-look-reading-") + look));
        ASSERT_TRUE(loaded(panel));
        EXPECT_TRUE(RenderOutput::save(RenderOutput::grab(panel), QStringLiteral("quick-look-picture-") + look));
        panel->setCurrentPreviewItemIndex(1);
        ASSERT_TRUE(loaded(panel));
        EXPECT_TRUE(RenderOutput::save(RenderOutput::grab(panel), QStringLiteral("quick-look-file-") + look));
    }
    panel->setPalette(QApplication::palette());
}

// Larger than the test screen, so the panel reads each file at a reduced size: every kind shows as the
// file's full decode does.
TEST_F(QuickLookPanelTest, ShowsEveryKindOfImageAsItself)
{
    const QString folder = environment.path(QStringLiteral("kinds"));
    const QList<ImageKinds::Kind> kinds = ImageKinds::write(folder, QSize(1800, 1125));
    ASSERT_EQ(kinds.size(), 15);
    files.clear();
    for (int index = 0; index < kinds.size(); ++index)
        files << kinds.at(index).path
              << ImageKinds::writeReference(kinds.at(index).path,
                                            folder + QStringLiteral("/reference-%1.png").arg(index));
    panel->makeKeyAndOrderFront();
    for (int index = 0; index < kinds.size(); ++index) {
        SCOPED_TRACE(kinds.at(index).name.toStdString());
        panel->setCurrentPreviewItemIndex(2 * index);
        ASSERT_TRUE(loaded(panel));
        const QImage shown = panel->grab().toImage();
        panel->setCurrentPreviewItemIndex(2 * index + 1);
        ASSERT_TRUE(loaded(panel));
        const QImage expected = panel->grab().toImage();
        EXPECT_LT(ImageKinds::meanChannelDifference(shown, expected), ImageKinds::tolerance);
    }
}

TEST_F(QuickLookPanelTest, ArrowKeysMoveWithinTheFilesAndSpaceOrEscapeClose)
{
    panel->makeKeyAndOrderFront();
    const struct
    {
        Qt::Key key;
        int index;
    } steps[] = {
        {Qt::Key_Left, 0},  {Qt::Key_Right, 1}, {Qt::Key_Right, 2},
        {Qt::Key_Right, 2}, {Qt::Key_Left, 1},  {Qt::Key_Left, 0},
    };
    for (const auto& step : steps) {
        QTest::keyClick(panel, step.key);
        EXPECT_EQ(panel->currentPreviewItemIndex(), step.index);
        EXPECT_EQ(panel->currentPath(), files.at(step.index));
    }
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Escape}) {
        panel->makeKeyAndOrderFront();
        QTest::keyClick(panel, key);
        EXPECT_FALSE(panel->isPanelVisible());
    }
}

TEST_F(QuickLookPanelTest, AnIndexOutsideTheFilesShowsNothing)
{
    panel->setCurrentPreviewItemIndex(2);
    const QString last = files.takeLast();
    EXPECT_EQ(panel->currentPath(), last); // the data source is asked again at the reload
    panel->reloadData();
    EXPECT_TRUE(panel->currentPath().isEmpty());
    EXPECT_TRUE(panel->windowTitle().isEmpty());

    // From beyond the end, Left goes to the last file.
    QTest::keyClick(panel, Qt::Key_Left);
    EXPECT_EQ(panel->currentPath(), files.at(1));

    panel->setCurrentPreviewItemIndex(-1);
    EXPECT_TRUE(panel->currentPath().isEmpty());
    QTest::keyClick(panel, Qt::Key_Right);
    EXPECT_EQ(panel->currentPath(), files.at(0));

    files.clear();
    panel->reloadData();
    EXPECT_TRUE(panel->currentPath().isEmpty());
    QTest::keyClick(panel, Qt::Key_Right);
    QTest::keyClick(panel, Qt::Key_Left);
    EXPECT_TRUE(panel->currentPath().isEmpty());
}

// A picture larger than the window fills the frame that fits it, whether the window keeps the size
// it had when the file was read or is resized afterwards: each quarter of the picture shows in its
// quarter of the frame, and the window's background just outside it.
TEST_F(QuickLookPanelTest, ALargePictureFillsTheFrameThatFitsTheWindowAlsoAfterAResize)
{
    const QColor quarters[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    QImage picture(2400, 1500, QImage::Format_RGB32);
    picture.setDotsPerMeterX(2835); // one pixel a point
    picture.setDotsPerMeterY(2835);
    {
        QPainter painter(&picture);
        for (int quarter = 0; quarter < 4; ++quarter)
            painter.fillRect(QRect(QPoint(quarter % 2 * 1200, quarter / 2 * 750), QSize(1200, 750)), quarters[quarter]);
    }
    files = {environment.path(QStringLiteral("large.png"))};
    ASSERT_TRUE(picture.save(files.first(), "PNG"));

    panel->makeKeyAndOrderFront();
    panel->resize(700, 500);
    panel->setCurrentPreviewItemIndex(0);
    ASSERT_TRUE(loaded(panel));
    const QSize sizes[] = {QSize(700, 500), QSize(520, 600)};
    for (const QSize size : sizes) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        panel->resize(size);
        const QRectF content(16, 16, size.width() - 32, size.height() - 32);
        QSizeF fitted = QSizeF(picture.size()).scaled(content.size(), Qt::KeepAspectRatio);
        QRectF frame(QPointF(), fitted);
        frame.moveCenter(content.center());
        const QImage shown = panel->grab().toImage();
        for (int quarter = 0; quarter < 4; ++quarter) {
            const QPointF at(frame.left() + frame.width() * (quarter % 2 ? 0.75 : 0.25),
                             frame.top() + frame.height() * (quarter / 2 ? 0.75 : 0.25));
            EXPECT_EQ(shown.pixelColor(at.toPoint()), quarters[quarter]) << quarter;
        }
        const QColor background = panel->palette().color(QPalette::Window);
        EXPECT_EQ(shown.pixelColor(QPointF(frame.left() + 4, frame.top() - 3).toPoint()), background);
        EXPECT_EQ(shown.pixelColor(QPointF(frame.left() - 3, frame.center().y()).toPoint()), background);
        EXPECT_EQ(shown.pixelColor(QPointF(frame.right() - 4, frame.bottom() + 3).toPoint()), background);
        EXPECT_EQ(shown.pixelColor(QPointF(frame.right() + 3, frame.center().y()).toPoint()), background);
        EXPECT_NE(shown.pixelColor(QPointF(frame.left() + 2, frame.top() + 2).toPoint()), background);
        EXPECT_NE(shown.pixelColor(QPointF(frame.right() - 2, frame.bottom() - 2).toPoint()), background);
    }
}
