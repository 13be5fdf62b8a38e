#pragma once

#include "UI/Common/LookTransition.h"

#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QWidget>

// The one rounded highlight of a toolbar row. It lies behind the row's controls and belongs to
// whichever control is active (pressed, else hovered); when another control becomes active it
// slides over to it instead of fading out in one place and in at another. Takes no clicks.
class ToolbarHoverPill : public QWidget
{
    Q_OBJECT

public:
    static constexpr double cornerRadius = 10;
    static constexpr int animationMilliseconds = 140;

    struct Look
    {
        QRectF frame;
        double fillOpacity = 0;
        double strokeOpacity = 0;
        // The pill as a whole: 0 while no control holds it.
        double opacity = 0;

        bool operator==(const Look&) const = default;
    };

    explicit ToolbarHoverPill(QWidget* row);

    // 8 points wider than the control and as high, on the same centre.
    static QRectF frameAround(const QRectF& controlFrame);
    static Look lookFor(const QRectF& controlFrame, bool isPressedControl, double scale);

    // `control` now holds the pill (`scale` is the control's own, about its centre).
    void present(const QWidget* control, bool isPressedControl, const QColor& interactionColor, double scale = 1.0);
    // `control` no longer holds it; does nothing when another control took it meanwhile.
    void withdraw(const QWidget* control);

    const QWidget* source() const { return m_source; }
    Look look() const { return m_look.target(); }
    Look currentLook() const { return m_look.current(); }
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<const QWidget> m_source;
    QColor m_color = Qt::black;
    LookTransition<Look> m_look;
};

ToolbarHoverPill::Look interpolate(const ToolbarHoverPill::Look& from, const ToolbarHoverPill::Look& to,
                                   double progress);
