/*
 * Reads and writes the pinned list as JSON. Decoding uses Qt's parser and accepts the list only
 * whole. Encoding builds the array text around one ordered encoder call per record, so that "path"
 * always comes before "isPinned".
 */
#include "Models/PinnedRecord.h"

#include "OrriloPlatform/Runtime/JSONEncoder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

std::optional<QList<PinnedRecord>> PinnedRecord::decodeList(const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Malformed text or a top-level object gives none; an empty array gives an empty list, not
    // none.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<PinnedRecord> records;
    for (const QJsonValue& element : document.array()) {
        const QJsonValue path = element.toObject().value(QStringLiteral("path"));
        const QJsonValue isPinned = element.toObject().value(QStringLiteral("isPinned"));
        // One bad record makes the whole list unreadable.
        if (!element.isObject() || !path.isString() || !isPinned.isBool())
            return std::nullopt;
        records.append(PinnedRecord{path.toString(), isPinned.toBool()});
    }
    return records;
}

QByteArray PinnedRecord::encodeList(const QList<PinnedRecord>& records)
{
    // An empty list gives "[]".
    QByteArray out = "[";
    const JSONEncoder encoder;
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (i > 0)
            out += ',';
        out += encoder.encode(JSONEncoder::OrderedMembers{{QStringLiteral("path"), records[i].path},
                                                          {QStringLiteral("isPinned"), records[i].isPinned}});
    }
    return out + ']';
}
