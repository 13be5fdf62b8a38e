#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>

// The status item where the desktop has no system tray: a small always-on-top window at the
// top-right corner of the primary screen that shows the item's image (or title), highlights while
// hovered or pressed, and reports hover, clicks and drags that come over it. It never takes the
// keyboard focus.
class StatusItemWindow : public QWidget
{
    Q_OBJECT

public:
    explicit StatusItemWindow(QWidget* parent = nullptr);

    void setImage(const QImage& image, bool isTemplate);
    void setTitle(const QString& title, const QFont& font);
    // Width in points; the height is the menu-bar thickness.
    void setLength(qreal length);
    static int thickness() { return 22; }
    // Keeps the window in its corner of the primary screen.
    void placeInCorner();
    bool isHighlighted() const { return m_hovered || m_pressed; }

signals:
    void clicked();
    void pointerEntered();
    void pointerExited();
    void dragEntered();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateShape();

    QImage m_image;
    bool m_isTemplate = false;
    QString m_title;
    QFont m_titleFont;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_translucent = false;
};
