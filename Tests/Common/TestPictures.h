#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>

namespace TestPictures {

// A PNG of one colour.
QByteArray solidPng(QColor color = Qt::darkCyan, QSize size = QSize(64, 48));

} // namespace TestPictures
