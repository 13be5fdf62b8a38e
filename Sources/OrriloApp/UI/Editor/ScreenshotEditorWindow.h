#pragma once

#include <QWidget>
#include <memory>

class EditorRootView;
class EditorState;

// The top-level window of one editor: it holds the editor's state and its views, takes the title
// the editor asks for, and reports when it is about to close.
class ScreenshotEditorWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int contentWidth = 1080;
    static constexpr int contentHeight = 760;

    // Takes ownership of the state.
    explicit ScreenshotEditorWindow(std::unique_ptr<EditorState> state);
    ~ScreenshotEditorWindow() override;

    // How small the user may make the content: the editor's own minimum, or less where the
    // screen is smaller.
    void setMinimumContentSize(QSize size);

    EditorState& state() const { return *m_state; }
    EditorRootView* rootView() const { return m_rootView; }
    // The window's own number, unique in the process.
    qint64 windowNumber() const { return m_windowNumber; }

signals:
    void aboutToClose();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<EditorState> m_state;
    EditorRootView* m_rootView = nullptr;
    qint64 m_windowNumber;
    bool m_appeared = false;
};
