#pragma once

#include <QImage>
#include <QWidget>

class EditorState;

// The editor window's content until its canvas and toolbar are in place: the flattened image,
// fitted into the window, redrawn whenever the editor's state changes.
class EditorPreviewView : public QWidget
{
    Q_OBJECT

public:
    explicit EditorPreviewView(EditorState& state, QWidget* parent = nullptr);

    // The rectangle the image is drawn in, for a widget of the given size.
    static QRectF imageRect(const QSizeF& imageSize, const QRectF& bounds);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    EditorState& m_state;
    QImage m_rendered;
    bool m_readable = true;
};
