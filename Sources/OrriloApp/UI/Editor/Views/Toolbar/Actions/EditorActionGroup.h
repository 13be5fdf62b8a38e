#pragma once

#include <QKeySequence>
#include <QWidget>

class EditorState;
class Popover;
class QGraphicsOpacityEffect;
class QLabel;
class QVariantAnimation;
class RenamePopoverView;
class SpokenNotice;
class ToolbarIconButton;

// The last group of the editor toolbar: undo and redo, zoom out, the zoom percentage and zoom in,
// the background inspector switch, rename (with its popover), share and download, then the status
// text of the latest rename, download or crop, or that the image is too large to edit. It owns no state: every redraw
// follows the editor's.
class EditorActionGroup : public QWidget
{
    Q_OBJECT

public:
    static constexpr int spacing = 1;
    static constexpr int zoomLabelMinimumWidth = 34;
    static constexpr int statusFadeMilliseconds = 160;

    enum class Action { undo, redo, zoomOut, zoomIn, background, rename, share, download };

    explicit EditorActionGroup(EditorState& state, QWidget* parent = nullptr);
    ~EditorActionGroup() override;

    ToolbarIconButton* button(Action action) const;
    QLabel* zoomLabel() const { return m_zoomLabel; }
    QLabel* statusLabel() const { return m_statusLabel; }
    // What a screen reader is told of each new status message.
    SpokenNotice* statusNotice() const { return m_statusNotice; }
    Popover* renamePopover() const { return m_renamePopover; }
    RenamePopoverView* renameView() const { return m_renameView; }

    static QString symbolName(Action action);
    // The key the tooltip names; none for the buttons whose tooltip names no key.
    static QKeySequence shortcut(Action action);
    static QString tooltip(Action action);
    // The button's name without its key.
    static QString title(Action action);
    // Shown, in red, for as long as the open file is an image beyond the decode limit (between the
    // status texts of rename, download and crop).
    static QString imageTooLargeText();

private:
    void press(Action action);
    void refresh();
    void syncRenamePopover();
    void showStatus(const QString& message);
    void fadeOutStatus();

    EditorState& m_state;
    QList<ToolbarIconButton*> m_buttons;
    QLabel* m_zoomLabel = nullptr;
    QLabel* m_statusLabel = nullptr;
    SpokenNotice* m_statusNotice = nullptr;
    QGraphicsOpacityEffect* m_statusFade = nullptr;
    QVariantAnimation* m_statusAnimation = nullptr;
    Popover* m_renamePopover = nullptr;
    RenamePopoverView* m_renameView = nullptr;
};
