/*
 * Tests Workspace's reveal, open and icon calls against a fake org.freedesktop.FileManager1
 * service and a UrlRecorder. The recorder catches the URLs handed to QDesktopServices. When a file
 * manager serves the name, activateFileViewerSelecting sends it one ShowItems call with the files
 * as encoded file URLs. When none does, or it answers with an error, the folders holding the files
 * are opened instead, each once. Bus tests skip themselves when there is no session bus, or when a
 * real file manager owns the name or can be started under it.
 */
#include "OrriloPlatform/Desktop/Workspace.h"
#include "TestEnvironment.h"
#include "UrlRecorder.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString fileManagerName = QStringLiteral("org.freedesktop.FileManager1");

// A file manager on the session bus, on a connection of its own as a separate program would be.
class FakeFileManager : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // A failing fake still records every call, then answers it with a D-Bus error.
    explicit FakeFileManager(bool failing) : m_failing(failing) {}
    // Gives up the name and the object before closing its connection, so the next test finds the
    // name free.
    ~FakeFileManager() override
    {
        if (m_connection) {
            m_connection->unregisterService(fileManagerName);
            m_connection->unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
            QDBusConnection::disconnectFromBus(m_connection->name());
        }
    }

    bool start()
    {
        // A connection of its own makes the calls travel over the bus, as they would to another
        // program. Opening, exporting every slot and taking the name must all succeed.
        m_connection.emplace(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-file-manager")));
        return m_connection->isConnected()
               && m_connection->registerObject(QStringLiteral("/org/freedesktop/FileManager1"), this,
                                               QDBusConnection::ExportAllSlots)
               && m_connection->registerService(fileManagerName);
    }

    // shownItems holds one entry per ShowItems call with that call's URIs, and startupIds holds
    // the matching startup id.
    QList<QStringList> shownItems;
    QStringList startupIds;

public slots:
    // The slot's name and arguments form the exported D-Bus method.
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        shownItems.append(uris);
        startupIds.append(startupId);
        // The call is recorded before the error reply, so the fallback test can see that the file
        // manager was tried.
        if (m_failing)
            sendErrorReply(QDBusError::Failed, QStringLiteral("No window can be opened."));
    }

private:
    bool m_failing;
    std::optional<QDBusConnection> m_connection;
};

bool sessionBusReady() { return QDBusConnection::sessionBus().isConnected(); }

// Names the bus can activate count too, since the first call could start a real file manager that
// would take the calls from the fake.
bool fileManagerNameInUse()
{
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    return bus->isServiceRegistered(fileManagerName)
           || bus->activatableServiceNames().value().contains(fileManagerName);
}

} // namespace

TEST(Workspace, RevealAsksTheFileManagerToShowTheFiles)
{
    if (!sessionBusReady())
        GTEST_SKIP() << "needs a session bus";
    if (fileManagerNameInUse())
        GTEST_SKIP() << "a file manager serves this session";
    TestEnvironment environment;
    // A space and a # in the paths test URL encoding.
    const QString first = writeFile(environment.path(QStringLiteral("shots/Shot 1.png")), "x");
    const QString second = writeFile(environment.path(QStringLiteral("other/#2.png")), "x");
    FakeFileManager fileManager(false);
    ASSERT_TRUE(fileManager.start());
    UrlRecorder opener;

    EXPECT_TRUE(Workspace::activateFileViewerSelecting({first, second}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fileManager.shownItems.isEmpty(); }, 10000));
    // Both files arrive in a single call, each as a fully encoded file URL.
    EXPECT_EQ(fileManager.shownItems, (QList<QStringList>{{QUrl::fromLocalFile(first).toString(QUrl::FullyEncoded),
                                                           QUrl::fromLocalFile(second).toString(QUrl::FullyEncoded)}}));
    // # must arrive as %23, or it would read as the start of a fragment.
    EXPECT_EQ(fileManager.shownItems.first().last(),
              QStringLiteral("file://") + environment.path(QStringLiteral("other/%232.png")));
    // The short wait gives a wrongly started folder fallback time to appear; none should.
    QTest::qWait(100);
    EXPECT_TRUE(opener.urls.isEmpty());
}

TEST(Workspace, RevealOpensTheFoldersWithoutAFileManager)
{
    if (!sessionBusReady())
        GTEST_SKIP() << "needs a session bus";
    if (fileManagerNameInUse())
        GTEST_SKIP() << "a file manager serves this session";
    TestEnvironment environment;
    const QString a = writeFile(environment.path(QStringLiteral("shots/a.png")), "x");
    const QString b = writeFile(environment.path(QStringLiteral("other/b.png")), "x");
    const QString c = writeFile(environment.path(QStringLiteral("shots/c.png")), "x");
    UrlRecorder opener;

    EXPECT_TRUE(Workspace::activateFileViewerSelecting({a, b, c}));
    // Three files in two folders open two folders, in the order first met, with shots opened only
    // once.
    EXPECT_EQ(opener.urls, (QList<QUrl>{QUrl::fromLocalFile(environment.path(QStringLiteral("shots"))),
                                        QUrl::fromLocalFile(environment.path(QStringLiteral("other")))}));
    // An empty list reveals nothing and returns false.
    EXPECT_FALSE(Workspace::activateFileViewerSelecting({}));
}

TEST(Workspace, RevealFallsBackToTheFolderWhenTheFileManagerFails)
{
    if (!sessionBusReady())
        GTEST_SKIP() << "needs a session bus";
    if (fileManagerNameInUse())
        GTEST_SKIP() << "a file manager serves this session";
    TestEnvironment environment;
    const QString shot = writeFile(environment.path(QStringLiteral("shots/a.png")), "x");
    FakeFileManager fileManager(true);
    ASSERT_TRUE(fileManager.start());
    UrlRecorder opener;

    EXPECT_TRUE(Workspace::activateFileViewerSelecting({shot}));
    // The folder opens only after the error reply arrives, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opener.urls.isEmpty(); }, 10000));
    // The file manager was asked exactly once before the fallback.
    EXPECT_EQ(fileManager.shownItems.size(), 1);
    EXPECT_EQ(opener.urls, QList<QUrl>{QUrl::fromLocalFile(environment.path(QStringLiteral("shots")))});
}

TEST(Workspace, OpensUrlsAndGivesFileIcons)
{
    TestEnvironment environment;
    UrlRecorder opener(QStringLiteral("https"));
    // The https recorder takes the URL in place of a browser, and open reports success.
    EXPECT_TRUE(Workspace::open(QUrl(QStringLiteral("https://example.invalid/a"))));
    EXPECT_EQ(opener.urls, QList<QUrl>{QUrl(QStringLiteral("https://example.invalid/a"))});

    EXPECT_FALSE(Workspace::iconForFile(writeFile(environment.path(QStringLiteral("a.png")), "x")).isNull());
    // A file that does not exist still gets an icon.
    EXPECT_FALSE(Workspace::iconForFile(environment.path(QStringLiteral("missing.pdf"))).isNull());
}

#include "WorkspaceTests.moc"
