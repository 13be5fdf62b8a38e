#pragma once

#include <QMargins>
#include <QWidget>

// A floating panel: a frameless utility window of no other window (PanelWindowHints) that stays
// above other windows, stays out of the taskbar, the pager and the switcher and is on every
// workspace. Showing it does not take the keyboard;
// makeKey() does (on X11 a window gets keys only with the input focus), and nothing else of the
// application is raised with it.
class FloatingPanel : public QWidget
{
    Q_OBJECT

public:
    explicit FloatingPanel(QWidget* parent = nullptr);

    // Shows the panel in front without giving it the keyboard, where its geometry says, on the
    // workspace the user is on.
    void orderFrontRegardless();
    // Moves and sizes the panel; the panel takes no other size (PanelWindowHints).
    void setFrame(const QRect& frame);
    // Gives the panel the keyboard.
    void makeKey();
    // Gives the panel the keyboard because the user points at it or acts on it. The request tells
    // the window manager it comes from the user and carries the server's current time, so neither
    // focus-stealing prevention nor a clock the application was misled about turns it down; where
    // the manager leaves the keyboard with another window of the application, the panel takes it.
    // With `keep`, the request is kept against the window manager for a moment (WindowActivation).
    void makeKeyForUser(bool keep = false);
    void makeKeyAndOrderFront();
    void orderOut();
    bool isKeyWindow() const;
    // Whether the pointer is on the panel itself now, not on a window in front of it.
    bool isUnderPointer() const;
    // Whether the pointer's latest entry into the panel came with the pointer moving onto it, rather
    // than with a window in front closing or a window manager's pointer grab ending over a pointer
    // that stayed still.
    bool pointerEnteredByMoving() const;
    // Makes, while the panel is hidden, what its first show and paint need at its present size: the
    // native window with the hints a show gives it, the polished widgets, and the backing store
    // (on X11 a shared-memory image the server attaches). Shows nothing.
    void prepareFirstPaint();
    // The window manager's frame around the panel, as it publishes it; none where it draws none.
    QMargins frameExtents() const;

    // The panel's outline is a rounded square of this radius. Where the desktop composites windows
    // the corners are drawn transparent by the content; elsewhere the window is cut to the shape.
    void setCornerRadius(double radius);

    // Whether a compositing manager runs, so that window opacity and soft corners show.
    static bool isCompositing();

signals:
    // A compositing manager started or stopped; the panel has already changed its outline.
    void compositingChanged(bool compositing);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void updateShape();

    double m_cornerRadius = 0;
    // A user's request for the keyboard waits for the server's time; the count of the requests for
    // the keyboard that the application had made when it was asked tells whether one came since.
    bool m_isUserKeyRequestPending = false;
    bool m_keepUserKeyRequest = false;
    quint64 m_userKeyRequestsBefore = 0;
};
