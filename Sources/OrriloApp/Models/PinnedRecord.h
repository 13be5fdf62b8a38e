#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// One entry of "pinned.json": {"path": ..., "isPinned": ...}.
struct PinnedRecord
{
    QString path;
    bool isPinned = false;

    bool operator==(const PinnedRecord&) const = default;

    // The records of a "pinned.json"; none when the data is not an array of complete records.
    static std::optional<QList<PinnedRecord>> decodeList(const QByteArray& json);
    // Compact JSON, "path" before "isPinned".
    static QByteArray encodeList(const QList<PinnedRecord>& records);
};
