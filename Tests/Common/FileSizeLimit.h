#pragma once

#include <QtGlobal>

// Caps the size of the files this process may write while it exists, root included (a file-system
// permission does not stop root): writing more fails with "File too large".
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    qint64 m_savedSoft = 0;
    qint64 m_savedHard = 0;
};
