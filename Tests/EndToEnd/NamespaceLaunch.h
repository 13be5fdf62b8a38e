#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <unistd.h>

// Starts a program on a machine that differs from this one in what a test cannot set up for the
// whole machine: the user's inotify instances all taken, or folders on small file systems of their
// own, which a test fills up. The program runs in a user and mount namespace of its own, as the same
// user to everything outside (files, the X server, the session bus); the small file systems live
// as long as it does, and a test reaches them through the program's own view (seenBy()).
struct NamespaceLaunch
{
    struct SmallFileSystem
    {
        // An existing folder the file system is mounted over; what it held is hidden meanwhile.
        QString folder;
        qint64 bytes = 16 * 1024 * 1024;
        qint64 inodes = 4096;
        // Folders made in it before the program starts, relative to `folder`.
        QStringList folders;
    };

    // No inotify instance can be had inside: as when the user's programs have taken them all.
    bool withoutFileEvents = false;
    QList<SmallFileSystem> smallFileSystems;

    // The program that starts another so.
    static QString launcher() { return QStringLiteral("unshare"); }

    // Its arguments to start `program` with `arguments`.
    QStringList arguments(const QString& program, const QStringList& arguments) const
    {
        // Inside, this user is root: it may mount and set the namespace's own limits. The program
        // then runs as this user again, in a namespace nested in that one, so that the session bus
        // and the files see the user they know.
        QStringList script{QStringLiteral("set -e")};
        for (const SmallFileSystem& fileSystem : smallFileSystems) {
            script << QStringLiteral("mount -t tmpfs -o size=%1,nr_inodes=%2,mode=0755 orrilo-test %3")
                          .arg(fileSystem.bytes)
                          .arg(fileSystem.inodes)
                          .arg(quoted(fileSystem.folder));
            for (const QString& folder : fileSystem.folders)
                script << QStringLiteral("mkdir -p %1").arg(quoted(fileSystem.folder + QLatin1Char('/') + folder));
        }
        if (withoutFileEvents)
            script << QStringLiteral("echo 0 > /proc/sys/user/max_inotify_instances");
        if (::geteuid() == 0)
            script << QStringLiteral("exec \"$@\"");
        else
            script << QStringLiteral("exec unshare --map-user=%1 --map-group=%2 -- \"$@\"")
                          .arg(::geteuid())
                          .arg(::getegid());
        return QStringList{QStringLiteral("--user"),
                           QStringLiteral("--map-root-user"),
                           QStringLiteral("--mount"),
                           QStringLiteral("--propagation"),
                           QStringLiteral("private"),
                           QStringLiteral("--"),
                           QStringLiteral("/bin/sh"),
                           QStringLiteral("-c"),
                           script.join(QLatin1Char('\n')),
                           QStringLiteral("sh"),
                           program}
               + arguments;
    }

    // Whether this machine lets a test make such namespaces.
    static bool isAvailable()
    {
        NamespaceLaunch probe;
        probe.withoutFileEvents = true;
        return QProcess::execute(launcher(), probe.arguments(QStringLiteral("true"), {})) == 0;
    }

    // `path` as the process `pid`, started so, sees it: where this process reaches a folder of its
    // small file systems.
    static QString seenBy(qint64 pid, const QString& path) { return QStringLiteral("/proc/%1/root").arg(pid) + path; }

private:
    static QString quoted(const QString& text)
    {
        QString escaped = text;
        escaped.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
        return QLatin1Char('\'') + escaped + QLatin1Char('\'');
    }
};
