#pragma once

#include <QByteArray>

// A one-page PDF of a few KB whose page draws a form that draws the next form `fanOut` times, down
// `levels` levels: fanOut^levels fills, far more than any renderer finishes.
QByteArray nestedFormsPdf(int levels = 10, int fanOut = 10);
