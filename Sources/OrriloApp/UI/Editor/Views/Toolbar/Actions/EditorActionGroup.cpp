/*
 * Builds the editor toolbar's row in actionOrder: the action buttons, the zoom percentage right
 * after Zoom out, and a status label at the end. Clicks go through press() to the editor state or
 * to EditorActionCommands. Every change signal of the document, viewport and panels parts calls
 * refresh(), which updates enablement, selection, zoom text and status, and syncs the rename
 * popover. The status label shows the save message or the too-large notice, is read out when it
 * newly appears, and fades out once neither remains. button() depends on m_buttons being filled in
 * actionOrder's order.
 */
#include "UI/Editor/Views/Toolbar/Actions/EditorActionGroup.h"

#include "Editor/State/EditorState.h"
#include "OrriloPlatform/Windows/Popover.h"
#include "UI/Common/AccessibleControl.h"
#include "UI/Common/AppTooltip.h"
#include "UI/Common/ShortcutText.h"
#include "UI/Common/SpokenNotice.h"
#include "UI/Editor/Views/EditorViewColors.h"
#include "UI/Editor/Views/Toolbar/Actions/EditorActionCommands.h"
#include "UI/Editor/Views/Toolbar/Actions/RenamePopoverView.h"
#include "UI/Editor/Views/Toolbar/ToolbarIconButton.h"

#include <QFontDatabase>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVariantAnimation>

namespace {

using Action = EditorActionGroup::Action;

// This order sets both the row's layout and each button's index in m_buttons.
constexpr Action actionOrder[] = {Action::undo,       Action::redo,   Action::zoomOut, Action::zoomIn,
                                  Action::background, Action::rename, Action::share,   Action::download};

// The size is set in pixels, not points, on the default application font.
QFont systemFont(int pixels, QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

} // namespace

QString EditorActionGroup::symbolName(Action action)
{
    switch (action) {
    case Action::undo:
        return QStringLiteral("arrow.uturn.backward");
    case Action::redo:
        return QStringLiteral("arrow.uturn.forward");
    case Action::zoomOut:
        return QStringLiteral("minus.magnifyingglass");
    case Action::zoomIn:
        return QStringLiteral("plus.magnifyingglass");
    case Action::background:
        return QStringLiteral("photo.stack");
    case Action::rename:
        return QStringLiteral("pencil");
    case Action::share:
        return QStringLiteral("square.and.arrow.up");
    case Action::download:
        return QStringLiteral("square.and.arrow.down");
    }
    // Reached only for a value outside the enumeration.
    return {};
}

QKeySequence EditorActionGroup::shortcut(Action action)
{
    // The keys the editor's key handler serves for the button's own command: Ctrl+S downloads,
    // so Share names Ctrl+Shift+S.
    switch (action) {
    case Action::undo:
        return QKeySequence(Qt::CTRL | Qt::Key_Z);
    case Action::redo:
        return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    case Action::zoomOut:
        return QKeySequence(Qt::CTRL | Qt::Key_Minus);
    case Action::zoomIn:
        return QKeySequence(Qt::CTRL | Qt::Key_Plus);
    case Action::share:
        return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    case Action::download:
        return QKeySequence(Qt::CTRL | Qt::Key_D);
    case Action::background:
    case Action::rename:
        return {};
    }
    return {};
}

QString EditorActionGroup::title(Action action)
{
    switch (action) {
    case Action::undo:
        return QStringLiteral("Undo");
    case Action::redo:
        return QStringLiteral("Redo");
    case Action::zoomOut:
        return QStringLiteral("Zoom out");
    case Action::zoomIn:
        return QStringLiteral("Zoom in");
    case Action::background:
        return QStringLiteral("Background controls");
    case Action::rename:
        return QStringLiteral("Rename screenshot");
    case Action::share:
        return QStringLiteral("Share");
    case Action::download:
        return QStringLiteral("Download");
    }
    return {};
}

QString EditorActionGroup::tooltip(Action action)
{
    // Background has no shortcut() entry, so its key B is written into the text here.
    if (action == Action::background)
        return QStringLiteral("Background controls and gradient canvas styling • Shortcut: B");
    return ShortcutText::labelled(title(action), shortcut(action));
}

QString EditorActionGroup::imageTooLargeText() { return QStringLiteral("Image too large to edit"); }

EditorActionGroup::EditorActionGroup(EditorState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("EditorActionGroup"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    for (const Action action : actionOrder) {
        auto* button = new ToolbarIconButton(symbolName(action), ToolbarIconTone::secondary, this);
        button->setObjectName(symbolName(action));
        AppTooltip::attach(button, tooltip(action));
        // The background switch turns its inspector on and off.
        const bool isSwitch = action == Action::background;
        // The background button is announced as a checkbox with key B; the other buttons are
        // announced as buttons with their own shortcut.
        AccessibleControl::attach(button, isSwitch ? QAccessible::CheckBox : QAccessible::Button)
            ->setName(title(action), isSwitch ? QKeySequence(Qt::Key_B) : shortcut(action));
        // The action is captured by value, so each button presses its own action.
        connect(button, &QAbstractButton::clicked, this, [this, action] { press(action); });
        m_buttons.append(button);
        row->addWidget(button, 0, Qt::AlignVCenter);
        if (action == Action::zoomOut) {
            // Created inside the loop so the percentage sits between Zoom out and Zoom in.
            m_zoomLabel = new QLabel(this);
            m_zoomLabel->setObjectName(QStringLiteral("zoomPercentage"));
            QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            font.setPixelSize(10);
            font.setWeight(QFont::DemiBold);
            m_zoomLabel->setFont(font);
            m_zoomLabel->setAlignment(Qt::AlignCenter);
            m_zoomLabel->setMinimumWidth(zoomLabelMinimumWidth);
            // As strong as the secondary label colour: fainter, it reads under 4.5:1 on the dark toolbar.
            EditorViewColors::tintWithPrimary(m_zoomLabel, 0.62);
            AppTooltip::attach(m_zoomLabel, QStringLiteral("Pinch trackpad to zoom"));
            row->addWidget(m_zoomLabel, 0, Qt::AlignVCenter);
        }
    }
    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName(QStringLiteral("status"));
    m_statusLabel->setFont(systemFont(10, QFont::DemiBold));
    // A text of the toolbar; each message is said as it comes, as an announcement of its own: the
    // outcome of the key or button that brought it.
    AccessibleControl::attach(m_statusLabel, QAccessible::StaticText);
    m_statusNotice = new SpokenNotice(m_statusLabel);
    // The label starts hidden; refresh() shows it once there is a message.
    m_statusLabel->hide();
    // The opacity effect is what the fade animation drives.
    m_statusFade = new QGraphicsOpacityEffect(m_statusLabel);
    m_statusLabel->setGraphicsEffect(m_statusFade);
    m_statusAnimation = new QVariantAnimation(this);
    m_statusAnimation->setDuration(statusFadeMilliseconds);
    m_statusAnimation->setStartValue(1.0);
    m_statusAnimation->setEndValue(0.0);
    // Each animation step, from 1.0 down to 0.0, becomes the label's opacity.
    connect(m_statusAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_statusFade->setOpacity(value.toDouble()); });
    connect(m_statusAnimation, &QVariantAnimation::finished, this, [this] {
        // The label is hidden only if no message has come back during the fade.
        if (!m_state.saveMessage() && !m_state.isScreenshotTooLarge())
            m_statusLabel->hide();
    });
    row->addWidget(m_statusLabel, 0, Qt::AlignVCenter);

    // Undo availability and the file, the zoom, the panels' switches and the status text.
    for (EditorStatePart* part :
         {static_cast<EditorStatePart*>(&m_state.document()), static_cast<EditorStatePart*>(&m_state.viewport()),
          static_cast<EditorStatePart*>(&m_state.panels())})
        connect(part, &EditorStatePart::changed, this, &EditorActionGroup::refresh);
    // The first refresh makes the controls match the state before any change arrives.
    refresh();
}

// The popover is created without a parent in syncRenamePopover, so it is deleted here.
EditorActionGroup::~EditorActionGroup() { delete m_renamePopover; }

ToolbarIconButton* EditorActionGroup::button(Action action) const
{
    // Linear search by index; every enumeration value appears in actionOrder, so callers
    // dereference the result.
    for (qsizetype i = 0; i < qsizetype(std::size(actionOrder)); ++i)
        if (actionOrder[i] == action)
            return m_buttons[i];
    return nullptr;
}

void EditorActionGroup::press(Action action)
{
    switch (action) {
    case Action::undo:
        m_state.performUndo();
        break;
    case Action::redo:
        m_state.performRedo();
        break;
    case Action::zoomOut:
        EditorActionCommands::zoomOut(m_state);
        break;
    case Action::zoomIn:
        EditorActionCommands::zoomIn(m_state);
        break;
    case Action::background:
        EditorActionCommands::toggleBackgroundInspector(m_state);
        break;
    case Action::rename:
        m_state.beginFileRename();
        // The popover opens right away; a later sync finds it shown and returns.
        syncRenamePopover();
        break;
    case Action::share:
        m_state.shareRenderedImage();
        break;
    case Action::download:
        m_state.downloadToDownloads(true);
        break;
    }
}

void EditorActionGroup::refresh()
{
    button(Action::undo)->setEnabled(!m_state.undoStack().isEmpty());
    button(Action::redo)->setEnabled(!m_state.redoStack().isEmpty());
    button(Action::zoomOut)->setEnabled(EditorActionCommands::canZoomOut(m_state));
    button(Action::zoomIn)->setEnabled(EditorActionCommands::canZoomIn(m_state));
    button(Action::background)->setSelected(m_state.showBackgroundInspector());
    AccessibleControl::of(button(Action::background))->setChecked(m_state.showBackgroundInspector());
    button(Action::rename)->setSelected(m_state.isRenamingFile());
    m_zoomLabel->setText(m_state.zoomPercentageLabel());
    // The save message wins over the too-large notice; with neither, a visible label fades out.
    if (const std::optional<QString> message = m_state.saveMessage())
        showStatus(*message);
    else if (m_state.isScreenshotTooLarge())
        showStatus(imageTooLargeText());
    else if (m_statusLabel->isVisible() && m_statusAnimation->state() != QAbstractAnimation::Running)
        fadeOutStatus();
    syncRenamePopover();
}

void EditorActionGroup::showStatus(const QString& message)
{
    // A message arriving mid-fade stops the fade and shows at full opacity.
    m_statusAnimation->stop();
    m_statusFade->setOpacity(1.0);
    // A message that comes anew, or again after it went, is read out; one that stays is not.
    const bool comes = m_statusLabel->text() != message || m_statusLabel->isHidden();
    m_statusLabel->setText(message);
    if (comes)
        m_statusNotice->say(message);
    QPalette colors = m_statusLabel->palette();
    // Green only for the success texts; everything else is red, including the too-large notice.
    colors.setColor(QPalette::WindowText, EditorActionCommands::statusColor(message));
    m_statusLabel->setPalette(colors);
    m_statusLabel->show();
}

void EditorActionGroup::fadeOutStatus()
{
    // An invisible group hides the label at once instead of animating.
    if (!isVisible()) {
        m_statusLabel->hide();
        return;
    }
    m_statusAnimation->start();
}

void EditorActionGroup::syncRenamePopover()
{
    // The popover is wanted only while renaming and while the window is visible; otherwise any
    // open popover is closed.
    const bool wanted = m_state.isRenamingFile() && window()->isVisible();
    if (!wanted) {
        if (m_renamePopover)
            m_renamePopover->performClose();
        return;
    }
    // Created once and reused, so the close handler is connected only once.
    if (!m_renamePopover) {
        m_renamePopover = new Popover;
        m_renamePopover->setTransient(true);
        m_renamePopover->setTitle(QStringLiteral("Rename Screenshot"));
        m_renameView = new RenamePopoverView(m_state);
        m_renamePopover->setContentWidget(m_renameView);
        // A click outside closes it without renaming; the typed name stays until the next rename.
        connect(m_renamePopover, &Popover::didClose, this, [this] {
            m_state.setRenamingFile(false);
            m_state.setFilenameFocused(false);
        });
    }
    // A popover that is already open is not set up and placed again on each refresh.
    if (m_renamePopover->isShown())
        return;
    // A window of its own: it takes the editor's look.
    m_renamePopover->window()->setPalette(window()->palette());
    m_renamePopover->fitContent();
    ToolbarIconButton* anchor = button(Action::rename);
    // The rename button's tooltip is dismissed before the popover opens at it.
    AppTooltip::dismiss(anchor);
    // The anchor is the rename button's rectangle in global coordinates: its top-left corner
    // mapped to the screen, with its size.
    m_renamePopover->show(QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size()), Popover::Edge::minY, window());
}
