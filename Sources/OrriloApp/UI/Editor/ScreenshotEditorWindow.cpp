#include "UI/Editor/ScreenshotEditorWindow.h"

#include "UI/Editor/State/EditorState.h"
#include "UI/Editor/Views/EditorPreviewView.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include <atomic>

namespace {

qint64 nextWindowNumber()
{
    static std::atomic<qint64> counter = 0;
    return ++counter;
}

} // namespace

ScreenshotEditorWindow::ScreenshotEditorWindow(std::unique_ptr<EditorState> state)
    : QWidget(nullptr, Qt::Window), m_state(std::move(state)), m_windowNumber(nextWindowNumber())
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setObjectName(QStringLiteral("ScreenshotEditorWindow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new EditorPreviewView(*m_state, this));
    connect(m_state.get(), &EditorState::windowTitleRequested, this, &QWidget::setWindowTitle);
    connect(m_state.get(), &EditorState::cursorRequested, this, [this](Qt::CursorShape shape) { setCursor(shape); });
}

ScreenshotEditorWindow::~ScreenshotEditorWindow()
{
    // The views go before the state they draw from.
    const auto children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    qDeleteAll(children);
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
