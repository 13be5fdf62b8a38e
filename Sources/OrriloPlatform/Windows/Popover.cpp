#include "OrriloPlatform/Windows/Popover.h"

#include "OrriloPlatform/Desktop/GlobalPointer.h"
#include "OrriloPlatform/Windows/PanelMapping.h"
#include "OrriloPlatform/Windows/PanelWindowHints.h"
#include "OrriloPlatform/Windows/PopoverWindow.h"
#include "OrriloPlatform/Windows/WindowActivation.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

Popover::Popover(QObject* parent) : QObject(parent)
{
    m_pointerWatch.setInterval(30);
    connect(&m_pointerWatch, &QTimer::timeout, this, &Popover::watchPointer);
    connect(&m_presses, &GlobalButtonPresses::pressed, this, &Popover::closeOnPressOutside);
}

Popover::~Popover()
{
    qApp->removeEventFilter(this);
    delete m_window;
}

void Popover::ensureWindow()
{
    if (m_window)
        return;
    m_window = new PopoverWindow;
    connect(m_window, &PopoverWindow::escapePressed, this, &Popover::performClose);
    // Clear, so the window's panel shows through; it takes no focus of its own.
    m_scroller = new QScrollArea(m_window);
    m_scroller->setFrameShape(QFrame::NoFrame);
    m_scroller->setFocusPolicy(Qt::NoFocus);
    m_scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroller->setAutoFillBackground(false);
    m_scroller->viewport()->setAutoFillBackground(false);
    m_scroller->hide();
    if (m_content)
        m_content->setParent(m_window);
}

void Popover::scrollContent(bool scrolls)
{
    if (!m_content || scrolls == (m_scroller->widget() == m_content))
        return;
    if (scrolls) {
        // The scroll area paints what it holds with the window's colour: the content keeps its own way.
        const bool fills = m_content->autoFillBackground();
        m_scroller->setWidget(m_content);
        m_content->setAutoFillBackground(fills);
    } else {
        m_scroller->takeWidget();
        m_content->setParent(m_window);
    }
    m_scroller->setVisible(scrolls);
    m_content->show();
}

void Popover::setContentSize(QSize size)
{
    m_contentSize = size;
    if (m_content)
        m_content->resize(acceptableContentSize());
}

void Popover::fitContent()
{
    if (!m_content)
        return;
    if (QLayout* layout = m_content->layout())
        layout->activate();
    setContentSize(QLayout::closestAcceptableSize(m_content, m_content->sizeHint()));
}

QSize Popover::acceptableContentSize() const
{
    // A content of fixed or minimum size keeps it: the window follows the content, never cuts it.
    return m_content ? QLayout::closestAcceptableSize(m_content, m_contentSize) : m_contentSize;
}

void Popover::addCompanionWindow(QWidget* window)
{
    if (window && !m_companions.contains(window))
        m_companions.append(window);
}

void Popover::removeCompanionWindow(QWidget* window) { m_companions.removeAll(window); }

bool Popover::isOwnWindow(const QWidget* topLevel) const
{
    if (!topLevel)
        return false;
    if (topLevel == m_window || (m_anchorWindow && topLevel == m_anchorWindow))
        return true;
    for (const QPointer<QWidget>& companion : m_companions)
        if (companion && companion == topLevel && companion->isVisible())
            return true;
    return false;
}

void Popover::setContentWidget(QWidget* content)
{
    ensureWindow();
    if (m_content && m_content != content && m_scroller->widget() == m_content)
        m_scroller->takeWidget();
    m_scroller->hide();
    m_content = content;
    content->setParent(m_window);
    if (m_contentSize.isValid())
        content->resize(acceptableContentSize());
}

QWidget* Popover::window() const { return m_window; }

void Popover::setTitle(const QString& title)
{
    ensureWindow();
    m_window->setWindowTitle(title);
}

void Popover::setPanelColors(const QColor& fill, const QColor& border)
{
    ensureWindow();
    m_window->setPanelColors(fill, border);
}

bool Popover::isShown() const { return m_window && m_window->isVisible(); }

QSize Popover::fittedContentSize(const QRect& anchor, QSize content, int minimumHeight, const QRect& available,
                                 int scrollBarWidth)
{
    // The anchor may lie in a panel outside the area: the popover then starts at the area's edge.
    const int roomBelow = available.bottom() + 1 - std::max(anchor.bottom() + 1, available.top()) - arrowHeight();
    const int roomAbove = std::min(anchor.top(), available.bottom() + 1) - available.top() - arrowHeight();
    const int room = std::max({roomBelow, roomAbove, 1});
    QSize fitted = content;
    if (content.height() > room) {
        fitted.setHeight(room);
        if (minimumHeight > room)
            fitted.setWidth(content.width() + scrollBarWidth);
    }
    fitted.setWidth(std::min(fitted.width(), std::max(1, available.width())));
    return fitted;
}

QRect Popover::frameFor(const QRect& anchor, QSize windowSize, Edge preferredEdge, const QRect& available,
                        Edge* usedEdge, int* arrowX)
{
    const int belowTop = anchor.bottom() + 1;
    const int aboveTop = anchor.top() - windowSize.height();
    const bool fitsBelow = belowTop + windowSize.height() <= available.bottom() + 1;
    const bool fitsAbove = aboveTop >= available.top();
    Edge edge = preferredEdge;
    if (edge == Edge::minY && !fitsBelow && fitsAbove)
        edge = Edge::maxY;
    else if (edge == Edge::maxY && !fitsAbove && fitsBelow)
        edge = Edge::minY;

    int x = anchor.center().x() - windowSize.width() / 2;
    x = std::clamp(x, available.left(), std::max(available.left(), available.right() + 1 - windowSize.width()));
    int y = edge == Edge::minY ? belowTop : aboveTop;
    y = std::clamp(y, available.top(), std::max(available.top(), available.bottom() + 1 - windowSize.height()));
    if (usedEdge)
        *usedEdge = edge;
    if (arrowX)
        *arrowX = anchor.center().x() - x;
    return QRect(QPoint(x, y), windowSize);
}

void Popover::followAnchor(QWidget* anchorWindow)
{
    if (anchorWindow == m_anchorWindow)
        return;
    if (m_anchorWindow) {
        m_anchorWindow->removeEventFilter(this);
        disconnect(m_anchorWindow, &QObject::destroyed, this, nullptr);
    }
    m_anchorWindow = anchorWindow;
    if (!anchorWindow)
        return;
    anchorWindow->installEventFilter(this);
    connect(anchorWindow, &QObject::destroyed, this, &Popover::performClose);
}

void Popover::show(const QRect& anchorScreenRect, Edge preferredEdge, QWidget* anchorWindow)
{
    ensureWindow();
    followAnchor(anchorWindow);
    const QSize wanted = acceptableContentSize();
    QScreen* screen = QGuiApplication::screenAt(anchorScreenRect.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available =
        screen ? screen->availableGeometry() : QRect(QPoint(0, 0), wanted + QSize(0, arrowHeight()));
    const int scrollBarWidth = m_scroller->verticalScrollBar()->sizeHint().width();
    // The least height the content takes: one that scrolls itself may be made shorter.
    const int minimumHeight =
        m_content ? QLayout::closestAcceptableSize(m_content, QSize(wanted.width(), 0)).height() : wanted.height();
    const QSize contentSize = fittedContentSize(anchorScreenRect, wanted, minimumHeight, available, scrollBarWidth);
    const QSize windowSize = contentSize + QSize(0, arrowHeight());

    Edge edge = preferredEdge;
    int arrowX = windowSize.width() / 2;
    const QRect frame = frameFor(anchorScreenRect, windowSize, preferredEdge, available, &edge, &arrowX);
    m_window->setArrow(arrowX, edge == Edge::minY);
    PanelWindowHints::setGeometry(m_window, frame);
    const QRect contentFrame = QRect(QPoint(0, 0), contentSize)
                                   .translated(m_window->contentMargins().left(), m_window->contentMargins().top());
    // Cut to the screen below its least height, the content keeps its size and scrolls beside a
    // scroll bar of the popover's.
    const bool cut = contentSize.height() < minimumHeight;
    scrollContent(cut);
    if (cut) {
        m_scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_scroller->setGeometry(contentFrame);
        m_content->resize(std::max(1, contentSize.width() - scrollBarWidth), wanted.height());
    } else if (m_content) {
        m_content->setGeometry(contentFrame);
    }

    const bool wasShown = m_window->isVisible();
    m_wasActivated = false;
    if (m_animates && !wasShown) {
        m_window->setWindowOpacity(0.0);
        auto* fade = new QPropertyAnimation(m_window, "windowOpacity", m_window);
        fade->setDuration(120);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
    if (!wasShown) {
        QWidget* focus = QApplication::focusWidget();
        m_focusBefore = m_takesFocus && focus && focus->window() != m_window ? focus : nullptr;
        m_window->setAttribute(Qt::WA_ShowWithoutActivating, !m_takesFocus);
        m_window->setWindowFlag(Qt::WindowDoesNotAcceptFocus, !m_takesFocus);
    }
    m_window->show();
    m_window->raise();
    if (!wasShown)
        PanelMapping::repeatPosition(m_window);
    // However it opened (a click, the pointer resting on the tray's icon, a key).
    if (m_takesFocus)
        WindowActivation::followDecision(m_window, KeyboardHolder::Situation::popoverOpened);
    if (m_transient) {
        qApp->installEventFilter(this);
        // A button already held (a file being dragged here) is not a click outside.
        const auto pointer = GlobalPointer::query();
        m_buttonWasDown = pointer && pointer->buttonDown;
        if (!m_presses.start())
            m_pointerWatch.start();
    }
    if (!wasShown)
        emit didShow();
}

void Popover::performClose()
{
    qApp->removeEventFilter(this);
    m_pointerWatch.stop();
    m_presses.stop();
    if (!isShown())
        return;
    // Only a popover that holds the keyboard gives it back: after a click elsewhere it stays there.
    const bool heldKeyboard = m_window->isActiveWindow();
    m_window->hide();
    if (heldKeyboard)
        giveKeyboardBack();
    m_focusBefore = nullptr;
    emit didClose();
}

void Popover::giveKeyboardBack()
{
    // In a later turn: what closed the popover may open a window in this one (a card's editor),
    // and that window keeps the keyboard it asks for.
    const QPointer<QWidget> before = m_focusBefore;
    const quint64 requestsAtClose = WindowActivation::requestCount();
    QTimer::singleShot(0, this, [this, before, requestsAtClose] {
        if (!before || !before->isVisible() || isShown())
            return;
        KeyboardHolder::Circumstances circumstances;
        circumstances.closedWindowHeldKeyboard = true;
        circumstances.anotherWindowAskedMeanwhile = WindowActivation::requestCount() != requestsAtClose;
        if (WindowActivation::followDecision(before->window(), KeyboardHolder::Situation::windowClosed, circumstances))
            before->setFocus(Qt::OtherFocusReason);
    });
}

bool Popover::eventFilter(QObject* watched, QEvent* event)
{
    if (!isShown())
        return false;
    // At once: a later close could meet the popover already reopened from another anchor.
    if (watched == m_anchorWindow && event->type() == QEvent::Hide) {
        performClose();
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            break;
        // Clicks on the anchor belong to it: it toggles the popover itself. Windows opened from
        // the popover (a menu of a picker, a companion panel) count as the popover.
        bool inside = false;
        for (const QWidget* candidate = widget; candidate && !inside; candidate = candidate->parentWidget())
            inside = isOwnWindow(candidate);
        if (!inside)
            QMetaObject::invokeMethod(this, &Popover::performClose, Qt::QueuedConnection);
        break;
    }
    case QEvent::WindowActivate:
        if (watched == m_window)
            m_wasActivated = true;
        break;
    case QEvent::WindowDeactivate:
        // Focus moved to another application or another window: the user is elsewhere.
        if (watched == m_window && m_wasActivated) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    QWindow* focus = QGuiApplication::focusWindow();
                    bool ownWindowFocused =
                        focus && m_window->windowHandle()
                        && (focus == m_window->windowHandle() || (m_window->windowHandle()->isAncestorOf(focus)));
                    for (const QPointer<QWidget>& companion : std::as_const(m_companions))
                        ownWindowFocused =
                            ownWindowFocused
                            || (focus && companion && companion->isVisible() && companion->windowHandle() == focus);
                    if (!ownWindowFocused)
                        performClose();
                },
                Qt::QueuedConnection);
        }
        break;
    default:
        break;
    }
    return false;
}

bool Popover::belongsToPopover(QPoint globalPosition) const
{
    for (const QWidget* widget = QApplication::topLevelAt(globalPosition); widget; widget = widget->parentWidget())
        if (isOwnWindow(widget))
            return true;
    return false;
}

void Popover::closeOnPressOutside()
{
    const auto pointer = GlobalPointer::query();
    if (pointer && isShown() && !belongsToPopover(pointer->position))
        performClose();
}

void Popover::watchPointer()
{
    // Presses on other applications' windows and on the desktop never reach this application:
    // watch the pointer instead, and close on a new press anywhere outside.
    const auto pointer = GlobalPointer::query();
    if (!pointer || !isShown())
        return;
    const bool pressed = pointer->buttonDown && !m_buttonWasDown;
    m_buttonWasDown = pointer->buttonDown;
    if (pressed && !belongsToPopover(pointer->position))
        performClose();
}
