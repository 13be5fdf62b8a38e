#pragma once

#include "OrriloPlatform/Windows/FloatingPanel.h"

#include <functional>

class QKeyEvent;

// The island's window: a floating panel that takes the keyboard when asked and hosts one content
// view filling it.
class IslandPanel : public FloatingPanel
{
    Q_OBJECT

public:
    explicit IslandPanel(QWidget* parent = nullptr);

    // Asked first about every key press that reaches the panel; true consumes the key.
    std::function<bool(QKeyEvent*)> onKeyDown;

    void setContentView(QWidget* contentView);
    QWidget* contentView() const { return m_contentView; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* m_contentView = nullptr;
};
