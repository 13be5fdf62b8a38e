#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

// Keyboard focus made visible, as Qt's and GTK's own controls show it: a ring in the palette's
// highlight colour just outside the control while the keyboard put the focus there (Tab, Shift+Tab,
// an arrow key, the focus given back when a popover closes, or a window opened from the keyboard),
// none after a click. Attaching to a control drawn here makes it a Tab stop that a click does not
// take the focus to, and lets Return press a button as Space does.
//
// The ring is a child of the control's window, drawn over it, so neither a neighbour nor a parent
// that holds the control tightly cuts it off. It follows the control wherever the control or any
// of its parents moves.
class FocusRing : public QObject
{
    Q_OBJECT

public:
    enum class Shape { roundedRect, ellipse };
    // `highlight`: the ring of a plain control. `apartFromSelection`: the ring of a cell that marks
    // itself chosen with a ring or fill of the highlight colour (a swatch, a fill preset, a tile): in
    // the palette's text colour and with a wider gap, so that a picture with the keyboard on one cell
    // and the choice on another shows which is which.
    enum class Tone { highlight, apartFromSelection };

    static constexpr double lineWidth = 2;
    // From the control's edge to the ring's outer edge.
    static constexpr int outset = 3;
    static constexpr int apartOutset = 4;

    // `cornerRadius` is the control's own; the ring follows it at its distance.
    static FocusRing* attach(QWidget* control, Shape shape = Shape::roundedRect, double cornerRadius = 0,
                             Tone tone = Tone::highlight);
    // For Qt's own controls (check boxes, push buttons, combo boxes): the ring replaces the style's focus mark,
    // which is too faint to see on the popovers' panels; the control keeps its focus policy and keys.
    static FocusRing* attachToStandardControl(QWidget* control, double cornerRadius);
    // For a text the keyboard is put on so that a screen reader reads it (a step's title): never a
    // Tab stop, it keeps the keyboard when the pointer presses elsewhere in its window, and shows
    // the ring while the keyboard brought it there.
    static FocusRing* attachToText(QWidget* text, double cornerRadius = 0);
    static FocusRing* of(const QWidget* control);
    // Whether the control shows its ring now.
    static bool isShown(const QWidget* control);

    ~FocusRing() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class View;
    class KeyboardUse;

    class StyleWithoutFocusMark;

    FocusRing(QWidget* control, Shape shape, double cornerRadius, Tone tone);
    void setShown(bool shown);
    void place();
    int ringOutset() const;
    // Watches the control's parents up to its window while the ring shows: a parent that moves
    // carries the control along without telling it.
    void followParents(bool follow);

    QWidget* m_control;
    Shape m_shape;
    double m_cornerRadius;
    Tone m_tone;
    // A control of Qt's own: its focus policy and keys are its style's.
    bool m_standard = false;
    // A text that keeps the keyboard on a press elsewhere.
    bool m_keepsKeyboard = false;
    QList<QPointer<QWidget>> m_parents;
    // The keyboard put the focus here; kept while the window is inactive, so the ring comes back
    // with the window.
    bool m_byKeyboard = false;
    QPointer<View> m_view;
};
