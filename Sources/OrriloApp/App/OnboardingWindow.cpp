#include "App/OnboardingWindow.h"

#include "OrriloPlatform/Desktop/WindowCompositing.h"
#include "UI/Onboarding/FloatingThumbnailOnboardingView.h"
#include "UI/Onboarding/OnboardingPainting.h"
#include "UI/Onboarding/OnboardingTexts.h"
#include "Utilities/AppDisplayName.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWindow>

OnboardingWindow::OnboardingWindow(QWidget* content)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_content(content)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(OnboardingTexts::welcomeTitle(AppDisplayName::current()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    setSize(FloatingThumbnailOnboardingView::cardSize);
}

void OnboardingWindow::fitInto(QSize room)
{
    const QSize size = FloatingThumbnailOnboardingView::cardSize.boundedTo(room.expandedTo(QSize(2, 2)));
    if (size != this->size())
        setSize(size);
}

void OnboardingWindow::setSize(QSize size)
{
    m_content->setFixedSize(size);
    // Its size, but one point short of fixed: jwm takes a window whose minimum is its maximum for a
    // full-screen one at a large scale (it multiplies the minimum by the resize step that Qt
    // announces there, two pixels at 200 %).
    setMaximumSize(size);
    setMinimumSize(size - QSize(1, 1));
    resize(size);
}

void OnboardingWindow::closeFromController() { close(); }

void OnboardingWindow::closeEvent(QCloseEvent* event)
{
    // A close request of the desktop (its close shortcut) comes from the window system and is
    // refused; the application's own closing, and quitting, close it.
    if (event->spontaneous())
        event->ignore();
    else
        event->accept();
}

void OnboardingWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    emit moved(event->pos());
}

void OnboardingWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (isVisible())
        applyShapeIfNeeded();
}

void OnboardingWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    applyShapeIfNeeded();
}

void OnboardingWindow::applyShapeIfNeeded()
{
    // Without a compositor the transparent corners would show black: cut them off instead.
    if (WindowCompositing::isActive()) {
        clearMask();
        return;
    }
    QBitmap shape(size());
    shape.fill(Qt::color0);
    QPainter painter(&shape);
    painter.fillPath(OnboardingPainting::shape(QRectF(rect()), FloatingThumbnailOnboardingView::cornerRadius),
                     Qt::color1);
    painter.end();
    setMask(shape);
}

void OnboardingWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The window manager moves the window when there is one; otherwise the window follows the pointer.
    if (windowHandle() && windowHandle()->startSystemMove()) {
        event->accept();
        return;
    }
    m_dragOffset = event->globalPosition().toPoint() - pos();
    event->accept();
}

void OnboardingWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragOffset) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    move(event->globalPosition().toPoint() - *m_dragOffset);
    event->accept();
}

void OnboardingWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_dragOffset) {
        m_dragOffset.reset();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
