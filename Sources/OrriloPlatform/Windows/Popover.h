#pragma once

#include "OrriloPlatform/Desktop/GlobalButtonPresses.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QTimer>

class PopoverWindow;
class QScrollArea;
class QWidget;

// A panel that hangs from an anchor (the status item): a frameless tool window of the content's
// size with a small arrow towards the anchor, placed below the anchor where there is room and
// above it otherwise, inside the anchor's screen. Where the screen's room beside the anchor is
// smaller than the content (a large desktop scale on a small screen), the popover takes the side
// with more room, no more of it than there is, and its content scrolls. A transient popover closes when the user clicks
// outside it or the application loses the focus; it never grabs the pointer, so files dragged
// from other applications can be dropped on it. Any popover closes when its anchor's window goes
// (hidden or destroyed): it must not hang from nothing.
class Popover : public QObject
{
    Q_OBJECT

public:
    enum class Edge { minY, maxY };

    explicit Popover(QObject* parent = nullptr);
    ~Popover() override;

    void setAnimates(bool animates) { m_animates = animates; }
    void setTransient(bool transient) { m_transient = transient; }
    // A popover that does not take the focus leaves the keyboard where it is (with the control
    // being typed into); clicks on it do not activate it either. One that takes it gives it back,
    // when it closes while holding it, to the widget that had it before.
    void setTakesFocus(bool takesFocus) { m_takesFocus = takesFocus; }
    // The size asked for the content; the window never makes the content smaller than its minimum
    // size or larger than its maximum, so nothing of it is cut off.
    void setContentSize(QSize size);
    QSize contentSize() const { return m_contentSize; }
    // Sizes the popover from the content's own size hint, held within its size limits.
    void fitContent();
    // The popover takes ownership of the content.
    void setContentWidget(QWidget* content);
    QWidget* contentWidget() const { return m_content; }
    // A window opened from the popover's content (a colour panel): while it is registered, focus
    // moving to it and presses on it do not count as leaving the popover.
    void addCompanionWindow(QWidget* window);
    void removeCompanionWindow(QWidget* window);
    // The window's name for assistive tools and window lists.
    void setTitle(const QString& title);
    // A panel of these colours instead of the appearance's own (for content drawn on a dark panel).
    void setPanelColors(const QColor& fill, const QColor& border);

    bool isShown() const;
    // `anchorWindow`, when given, is the anchor's own window: clicks on it are not outside clicks.
    void show(const QRect& anchorScreenRect, Edge preferredEdge, QWidget* anchorWindow = nullptr);
    void performClose();
    // The window while the popover exists (for tests and screenshots).
    QWidget* window() const;

    // Where the window goes: below (minY) or above the anchor, flipped when there is no room,
    // kept inside `available`; `arrowX` receives the arrow's centre in window coordinates.
    static QRect frameFor(const QRect& anchor, QSize windowSize, Edge preferredEdge, const QRect& available,
                          Edge* usedEdge, int* arrowX);
    static int arrowHeight() { return 7; }
    // The content's size in a popover hanging from `anchor` inside `available`: `content` where it
    // fits above or below the anchor, else as much of it as the side with more room holds; where
    // that is less than the content's `minimumHeight`, with a scroll bar of `scrollBarWidth` beside
    // it (a content that may be made shorter scrolls itself).
    static QSize fittedContentSize(const QRect& anchor, QSize content, int minimumHeight, const QRect& available,
                                   int scrollBarWidth);

signals:
    void didShow();
    void didClose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ensureWindow();
    // Puts the content in the scroll area, or back in the window.
    void scrollContent(bool scrolls);
    void followAnchor(QWidget* anchorWindow);
    void watchPointer();
    void closeOnPressOutside();
    bool belongsToPopover(QPoint globalPosition) const;
    bool isOwnWindow(const QWidget* topLevel) const;
    void giveKeyboardBack();
    QSize acceptableContentSize() const;

    PopoverWindow* m_window = nullptr;
    // Holds the content while the popover is cut to the screen, and scrolls it.
    QScrollArea* m_scroller = nullptr;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_anchorWindow;
    QPointer<QWidget> m_focusBefore;
    QList<QPointer<QWidget>> m_companions;
    QSize m_contentSize;
    bool m_animates = false;
    bool m_transient = false;
    bool m_takesFocus = true;
    bool m_wasActivated = false;
    // Presses outside the application: every one reported where the server does, else a poll of the
    // pointer, which sees none shorter than its interval.
    GlobalButtonPresses m_presses;
    QTimer m_pointerWatch;
    bool m_buttonWasDown = false;
};
