/*
 * Manages one lazily created colour dialog and the single well it currently serves. activate
 * creates the dialog if needed, makes the well active, loads its colour with signals blocked, and
 * brings the dialog to the front. After that, each colour the dialog reports goes to the active
 * well until deactivate, another activate, or the dialog finishing clears it. Every change of
 * active well emits activeWellChanged, which keepWithPopover uses to attach the dialog to a
 * popover or detach it.
 */
#include "UI/Editor/Views/Toolbar/SharedColorPanel.h"

#include "OrriloPlatform/Windows/Popover.h"
#include "UI/Editor/Views/Toolbar/ColorPanelDialog.h"
#include "UI/Editor/Views/Toolbar/EditorColorWell.h"

#include <QSignalBlocker>

SharedColorPanel& SharedColorPanel::shared()
{
    // Never destroyed: its dialog is a top-level window that may outlive every editor window.
    static SharedColorPanel* panel = new SharedColorPanel;
    return *panel;
}

void SharedColorPanel::setShowsAlpha(bool shows)
{
    m_showsAlpha = shows;
    // Before the dialog exists, the flag is only stored; ensureDialog applies it on creation.
    if (m_dialog)
        m_dialog->setOption(QColorDialog::ShowAlphaChannel, shows);
}

void SharedColorPanel::ensureDialog()
{
    if (m_dialog)
        return;
    auto* dialog = new ColorPanelDialog;
    m_dialog = dialog;
    m_dialog->setObjectName(QStringLiteral("SharedColorPanel"));
    m_dialog->setWindowTitle(QStringLiteral("Colors"));
    m_dialog->setOption(QColorDialog::DontUseNativeDialog, true);
    // With no buttons, there is no OK or Cancel. Every pick reaches the well at once through
    // currentColorChanged.
    m_dialog->setOption(QColorDialog::NoButtons, true);
    m_dialog->setOption(QColorDialog::ShowAlphaChannel, m_showsAlpha);
    m_dialog->setModal(false);
    connect(m_dialog, &QColorDialog::currentColorChanged, this, [this](const QColor& color) {
        // m_activeWell is a QPointer, so a destroyed well reads as null and the colour is dropped.
        if (m_activeWell)
            m_activeWell->colorDidChange(color);
    });
    // Closed by the user with the keyboard, the panel gives it back to its well.
    dialog->setKeyboardTarget([this]() -> QWidget* { return keyboardTarget(); });
    connect(m_dialog, &QDialog::finished, this, [this] {
        if (EditorColorWell* well = m_activeWell) {
            // The well is cleared before its update, so it repaints as no longer holding the
            // panel.
            setActiveWell(nullptr);
            well->update();
        }
    });
}

QWidget* SharedColorPanel::keyboardTarget() const
{
    EditorColorWell* well = m_activeWell;
    // Not into a window that never takes the keyboard (a popover opened with the pointer while
    // text is typed): the keyboard goes back to the text.
    if (!well || !well->isVisible() || well->window()->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
        return nullptr;
    return well;
}

void SharedColorPanel::activate(EditorColorWell* well)
{
    ensureDialog();
    EditorColorWell* previous = m_activeWell;
    setActiveWell(well);
    // The well that loses the panel to a different one is repainted too.
    if (previous && previous != well)
        previous->update();
    {
        // Signals are blocked so loading the well's own colour does not come back to the well
        // through currentColorChanged.
        const QSignalBlocker blocker(m_dialog);
        m_dialog->setCurrentColor(well->color());
    }
    well->update();
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

void SharedColorPanel::deactivate(EditorColorWell* well)
{
    if (m_activeWell != well)
        return;
    setActiveWell(nullptr);
    well->update();
}

void SharedColorPanel::setActiveWell(EditorColorWell* well)
{
    if (m_activeWell == well)
        return;
    m_activeWell = well;
    emit activeWellChanged(well);
}

void SharedColorPanel::keepWithPopover(Popover* popover, EditorColorWell* well)
{
    const QPointer<EditorColorWell> owner(well);
    connect(this, &SharedColorPanel::activeWellChanged, popover, [this, popover, owner](EditorColorWell* active) {
        if (!m_dialog)
            return;
        // owner is a QPointer, so a destroyed well never matches and the dialog is detached from
        // the popover.
        if (owner && active == owner)
            popover->addCompanionWindow(m_dialog);
        else
            popover->removeCompanionWindow(m_dialog);
    });
}

void SharedColorPanel::wellColorDidChange(EditorColorWell* well)
{
    // Returns early when there is no dialog, when another well is active, or when the colours
    // already match, so the dialog is never set needlessly.
    if (!m_dialog || m_activeWell != well || m_dialog->currentColor() == well->color())
        return;
    const QSignalBlocker blocker(m_dialog);
    m_dialog->setCurrentColor(well->color());
}
