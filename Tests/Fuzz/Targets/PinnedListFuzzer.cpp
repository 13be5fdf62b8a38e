// The pinned-list loader on any file contents: read through the bounded reader, decoded, and when
// it decodes, written back and decoded again to the same records.

#include "Models/PinnedRecord.h"
#include "OrriloPlatform/Files/RegularFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("pinned.json"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const RegularFile::ReadResult contents = RegularFile::read(path, 4 * 1024 * 1024);
    if (!contents)
        return 0;
    const std::optional<QList<PinnedRecord>> records = PinnedRecord::decodeList(*contents.contents);
    if (!records)
        return 0;
    const std::optional<QList<PinnedRecord>> again = PinnedRecord::decodeList(PinnedRecord::encodeList(*records));
    if (!again || *again != *records)
        std::abort();
    return 0;
}
