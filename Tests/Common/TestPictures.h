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
// A PNG of a screen of that size as a busy screenshot is: a plain desktop with a photo of noise
// across its top-left quarter (an 8K one some 25 MB).
QByteArray screenshotPng(QSize size, quint32 seed = 1);

} // namespace TestPictures
