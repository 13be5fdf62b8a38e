#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>

// The objects of a file of concatenated JSON objects (the diagnostics event log).
QList<QJsonObject> parseJsonObjectStream(const QByteArray& contents);
