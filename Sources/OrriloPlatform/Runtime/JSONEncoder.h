#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

// JSON in the layout other tools of the platform write: optional pretty printing (two spaces per
// level, " : " between name and value), optional sorted member names, and "/" escaped as "\/".
class JSONEncoder
{
public:
    enum Option { none = 0, prettyPrinted = 1, sortedKeys = 2 };
    Q_DECLARE_FLAGS(Options, Option)

    using OrderedMembers = QList<QPair<QString, QJsonValue>>;

    explicit JSONEncoder(Options options = none) : m_options(options) {}

    QByteArray encode(const QJsonValue& value) const;
    // An object whose members keep the given order at the top level.
    QByteArray encode(const OrderedMembers& members) const;

private:
    void write(QByteArray& out, const QJsonValue& value, int depth) const;
    void writeMembers(QByteArray& out, const OrderedMembers& members, int depth) const;

    Options m_options;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(JSONEncoder::Options)
