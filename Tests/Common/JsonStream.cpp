#include "JsonStream.h"

#include <QJsonDocument>

QList<QJsonObject> parseJsonObjectStream(const QByteArray& contents)
{
    // Each object ends with a line that holds only its closing brace.
    QList<QJsonObject> objects;
    QByteArray current;
    for (const QByteArray& line : contents.split('\n')) {
        current += line + '\n';
        if (line == "}") {
            objects.append(QJsonDocument::fromJson(current).object());
            current.clear();
        }
    }
    return objects;
}
