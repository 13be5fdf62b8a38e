#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Things that are not plain files, put where a program expects one: made at test time, so no
// large or special file lives in the repository.
namespace HostileFiles {

// A FIFO (named pipe) at the path; opening it for reading blocks until a writer comes.
QString fifo(const QString& path);
// A symbolic link to /dev/zero, which reads without end.
QString linkToDevZero(const QString& path);
// A file of that size that takes no disk space (a hole).
QString sparseFile(const QString& path, qint64 size);

// Runs the work on another thread and tells whether it returned within the time. Work stuck on
// one of the FIFOs is released by opening them from this side, so the test can go on and fail.
bool returnsWithoutBlocking(const std::function<void()>& work, const QStringList& fifos = {}, int milliseconds = 5000);

} // namespace HostileFiles
