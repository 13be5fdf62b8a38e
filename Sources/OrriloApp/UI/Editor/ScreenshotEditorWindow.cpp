#include "UI/Editor/ScreenshotEditorWindow.h"

#include "Editor/State/EditorState.h"
#include "UI/Common/BrandWindowIcon.h"
#include "UI/Editor/Views/EditorRootView.h"
#include "UI/Editor/Views/EditorWindowAccessor.h"

#include <QCloseEvent>
#include <QVBoxLayout>

ScreenshotEditorWindow::ScreenshotEditorWindow(std::unique_ptr<EditorState> state)
    : QWidget(nullptr, Qt::Window), m_state(std::move(state)), m_windowNumber(EditorWindowAccessor::windowNumber(this))
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setObjectName(QStringLiteral("ScreenshotEditorWindow"));
    setWindowIcon(BrandWindowIcon::icon());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_rootView = new EditorRootView(*m_state, this);
    layout->addWidget(m_rootView);
    setMinimumSize(EditorRootView::minimumContentSize);
    connect(m_state.get(), &EditorState::windowTitleRequested, this, &QWidget::setWindowTitle);
    connect(m_state.get(), &EditorState::cursorRequested, this, [this](Qt::CursorShape shape) { setCursor(shape); });
}

ScreenshotEditorWindow::~ScreenshotEditorWindow()
{
    // The views go before the state they draw from.
    const auto children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    qDeleteAll(children);
}

void ScreenshotEditorWindow::setMinimumContentSize(QSize size)
{
    // The window's, not the content's: a window manager that gives less (one that keeps windows
    // inside the work area) gets a content laid out in what it gave.
    setMinimumSize(size);
    // The window takes its own minimum from the layout now, not on the next turn: a resize that
    // follows at once may go down to it.
    layout()->activate();
}

void ScreenshotEditorWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    m_state->setHostWindowNumber(m_windowNumber);
    m_state->handleAppear();
}

void ScreenshotEditorWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (!event->isAccepted())
        return;
    if (m_appeared) {
        m_state->handleDisappear();
        m_state->setHostWindowNumber(std::nullopt);
        m_appeared = false;
    }
    emit aboutToClose();
}
