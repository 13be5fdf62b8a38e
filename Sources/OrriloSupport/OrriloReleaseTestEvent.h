#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QString>

// One line of the diagnostics event log; only the recorder builds them.
struct OrriloReleaseTestEvent
{
    QDateTime timestamp;
    QString name;
    QMap<QString, QString> metadata;

    QJsonObject toJson() const;
};
