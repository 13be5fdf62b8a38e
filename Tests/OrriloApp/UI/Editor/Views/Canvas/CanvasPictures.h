#pragma once

#include <QImage>

class EditorCanvasView;
class EditorState;

// Comparing what a canvas shows with what a fresh canvas shows for the same state: a canvas in a
// gesture draws from layers, which must look exactly like drawing everything directly.

// How many pixels differ by more than blending's rounding in a channel.
int differingPixels(const QImage& a, const QImage& b);
// The canvas as drawn now, at one or two device pixels per point.
QImage shown(EditorCanvasView& canvas, double scale = 1);
// The state as a canvas that is in no gesture draws it, at the canvas's size and look.
QImage freshPaint(EditorState& state, const EditorCanvasView& canvas, double scale = 1);
