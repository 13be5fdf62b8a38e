#pragma once

#include <QAbstractButton>

// A plain toolbar button: no bezel, its label drawn by the subclass, a click (or Space or Return
// while Tab has brought the keyboard to it) calls its action once.
// It remembers whether the pointer is over it; a disabled button is drawn dimmed.
class ToolbarHoverButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ToolbarHoverButton(QWidget* parent = nullptr);

    bool isHovering() const { return m_isHovering; }
    // The opacity a disabled button is drawn at.
    static constexpr double disabledOpacity = 0.5;
    // The corner radius of the plate that every toolbar button draws.
    static constexpr double plateCornerRadius = 5;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setHovering(bool hovering);

    bool m_isHovering = false;
};
