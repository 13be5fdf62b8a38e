#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>

namespace TestPictures {

// A PNG of one colour.
QByteArray solidPng(QColor color = Qt::darkCyan, QSize size = QSize(64, 48));
// A PNG of noise, every pixel a colour of its own: as large as a PNG of that size gets (a 4K
// screen's, some 25 MB). The same seed gives the same bytes.
QByteArray noisePng(QSize size, quint32 seed = 1);

} // namespace TestPictures
