/*
 * Moves HOME and the XDG variables into a temporary folder for each test. Each variable's value
 * from before its first change is kept in m_saved, and the destructor puts those values back.
 * isolateProcess does the same once for the whole process and restores nothing. The file also has
 * small helpers for files and PNG bytes.
 */
#include "TestEnvironment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <cstdlib>

TestEnvironment::TestEnvironment()
{
    QDir().mkpath(home());
    set("HOME", home());
    set("XDG_CONFIG_HOME", configHome());
    set("XDG_DATA_HOME", dataHome());
    set("XDG_STATE_HOME", home() + QStringLiteral("/.local/state"));
    set("XDG_CACHE_HOME", home() + QStringLiteral("/.cache"));
}

TestEnvironment::~TestEnvironment()
{
    // Each name gets back the value it had before its first change, or is unset if it had no value
    // then.
    for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
        if (it.value())
            qputenv(it.key().constData(), *it.value());
        else
            qunsetenv(it.key().constData());
    }
}

void TestEnvironment::remember(const char* name)
{
    const QByteArray key(name);
    // Only the first change is recorded, so a name set twice is still restored to its original
    // value, not the intermediate one.
    if (m_saved.contains(key))
        return;
    m_saved.insert(key, qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt);
}

void TestEnvironment::set(const char* name, const QString& value)
{
    remember(name);
    qputenv(name, value.toLocal8Bit());
}

void TestEnvironment::unset(const char* name)
{
    remember(name);
    qunsetenv(name);
}

void TestEnvironment::isolateProcess()
{
    // Static, so the folder lasts until the process ends and every call reuses it.
    static QTemporaryDir processHome;
    const QString home = processHome.filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("XDG_STATE_HOME", (home + QStringLiteral("/.local/state")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/.cache")).toLocal8Bit());
    // Analytics posts of the code under test go to a closed loopback port, unless the test session
    // names another loopback server.
    if (!qEnvironmentVariableIsSet("ORRILO_API_BASE_URL"))
        qputenv("ORRILO_API_BASE_URL", "http://127.0.0.1:9");
    // Filled in only when the variable is missing or empty; the new folder is made owner-only
    // (read, write, execute).
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = processHome.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    }
}

// A 160×100 RGB32 image of one colour; if encoding fails, the returned array is empty.
QByteArray solidPng(const QColor& color)
{
    QImage image(160, 100, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The path is returned whether or not the write succeeded.
QString writeFile(const QString& path, const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(contents);
    return path;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
