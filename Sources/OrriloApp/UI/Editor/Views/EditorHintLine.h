#pragma once

#include <QString>
#include <QWidget>

// The editor's hint line, below the canvas: what the editor does with the picture, in the
// secondary label colour at 11 points. It never lies over the picture, at whatever size the window
// is given, and what its width does not hold ends in an ellipsis.
class EditorHintLine : public QWidget
{
    Q_OBJECT

public:
    static constexpr int inset = 8;
    static QString text();

    explicit EditorHintLine(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont lineFont() const;
};
