#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>

class AppTooltipHost;
class EditorCanvasView;
class EditorHintLine;
class EditorState;
class EditorToolbar;
class EditorWindowAccessor;
class QHBoxLayout;
class QVariantAnimation;
class SpokenNotice;

// The content of one editor window: the toolbar centred above a row of the canvas and, while the
// editor asks for it, the background inspector at the trailing edge, and the hint line below, on
// the window's background. It asks for no minimum of its own beyond its controls': the window
// holds the editor's minimum size, and where a window manager gives the window less, the canvas
// gives way and every control still shows whole.
// Tooltips of every control inside are drawn above all of it.
class EditorRootView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int padding = 12;
    static constexpr int columnSpacing = 10;
    // Between the canvas and the hint line, and below the hint line.
    static constexpr int hintLineSpacing = 4;
    static constexpr int hintLineBottomPadding = 8;
    static constexpr int rowSpacing = 12;
    static constexpr int inspectorWidth = 290;
    static constexpr int inspectorAnimationMilliseconds = 180;
    static constexpr QSize minimumContentSize{900, 620};

    explicit EditorRootView(EditorState& state, QWidget* parent = nullptr);

    EditorToolbar* toolbar() const { return m_toolbar; }
    EditorCanvasView* canvas() const { return m_canvas; }
    EditorHintLine* hintLine() const { return m_hintLine; }
    AppTooltipHost* tooltipHost() const { return m_tooltipHost; }
    EditorWindowAccessor* windowAccessor() const { return m_windowAccessor; }
    // What a screen reader is told of what a key did to the editor.
    SpokenNotice* notice() const { return m_notice; }

    // The background inspector's panel, shown beside the canvas while the editor's flag is on.
    void setInspectorPanel(QWidget* panel);
    QWidget* inspectorPanel() const { return m_inspectorPanel; }
    // How far the inspector has come in: 0 hidden, 1 shown.
    double inspectorProgress() const { return m_inspectorProgress; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    // The inspector is going: the keyboard, when it is in there, goes back to where it came from.
    void giveKeyboardBackFromInspector();
    void applyInspectorProgress(double progress);

    EditorState& m_state;
    EditorToolbar* m_toolbar = nullptr;
    EditorCanvasView* m_canvas = nullptr;
    EditorHintLine* m_hintLine = nullptr;
    QWidget* m_inspectorSlot = nullptr;
    QHBoxLayout* m_inspectorLayout = nullptr;
    QPointer<QWidget> m_inspectorPanel;
    QVariantAnimation* m_inspectorAnimation = nullptr;
    double m_inspectorProgress = 0;
    bool m_inspectorShown = false;
    // What had the keyboard as the inspector appeared (the switch that opened it, say); none for the
    // window itself.
    QPointer<QWidget> m_keyboardBeforeInspector;
    AppTooltipHost* m_tooltipHost = nullptr;
    EditorWindowAccessor* m_windowAccessor = nullptr;
    SpokenNotice* m_notice = nullptr;
};
