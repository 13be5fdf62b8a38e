#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// Internet date-times in UTC with whole seconds: "2026-12-14T18:41:55Z".
namespace ISO8601 {

QString format(const QDateTime& date);
std::optional<QDateTime> parse(const QString& text);

} // namespace ISO8601
