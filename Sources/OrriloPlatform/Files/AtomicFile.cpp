#include "OrriloPlatform/Files/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace AtomicFile {

bool write(const QString& path, const QByteArray& contents, QString* errorDescription)
{
    const QFileInfo target(path);
    QTemporaryFile temporary(target.absolutePath() + QLatin1Char('/') + target.fileName() + QStringLiteral(".XXXXXX"));
    auto fail = [&](const QString& reason) {
        if (errorDescription)
            *errorDescription = reason;
        return false;
    };
    if (!temporary.open())
        return fail(temporary.errorString());
    if (temporary.write(contents) != contents.size() || !temporary.flush())
        return fail(temporary.errorString());
    // Keep the permissions the file had.
    if (target.exists())
        temporary.setPermissions(QFile(path).permissions());
    else
        temporary.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    if (::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return fail(QString::fromLocal8Bit(strerror(errno)));
    temporary.setAutoRemove(false);
    return true;
}

} // namespace AtomicFile
