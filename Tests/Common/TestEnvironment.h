#pragma once

#include "QStringPrinter.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QString>
#include <QTemporaryDir>
#include <optional>

// A private home for one test: HOME and the XDG folders point into a fresh temporary folder until
// the object goes away; other variables set through it are restored too.
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    QString root() const { return m_directory.path(); }
    QString path(const QString& relative) const { return m_directory.filePath(relative); }
    QString home() const { return path(QStringLiteral("home")); }
    QString configHome() const { return home() + QStringLiteral("/.config"); }
    QString dataHome() const { return home() + QStringLiteral("/.local/share"); }

    void set(const char* name, const QString& value);
    void unset(const char* name);

    // Points the process at a private home and, unless the session did, analytics at a closed
    // loopback port; called once by the test main().
    static void isolateProcess();

private:
    void remember(const char* name);

    QTemporaryDir m_directory;
    QHash<QByteArray, std::optional<QByteArray>> m_saved;
};

// Writes a file, creating its folder; returns the path.
QString writeFile(const QString& path, const QByteArray& contents);
QByteArray readFile(const QString& path);
// A small picture of one colour, as PNG bytes: the contents of a screenshot file.
QByteArray solidPng(const QColor& color);
