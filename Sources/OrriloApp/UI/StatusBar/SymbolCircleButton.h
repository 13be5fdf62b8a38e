#pragma once

#include "UI/StatusBar/StatusBarPalette.h"

#include <QAbstractButton>

// A plain round button showing one symbol on a faint disc (the popover header's settings button).
class SymbolCircleButton : public QAbstractButton
{
    Q_OBJECT

public:
    SymbolCircleButton(QString symbol, qreal symbolSize, QWidget* parent = nullptr);

    void setPalette(const StatusBarPalette& palette);
    QString symbol() const { return m_symbol; }
    QSize sizeHint() const override { return QSize(28, 28); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    qreal m_symbolSize;
    StatusBarPalette m_palette = StatusBarPalette::forAppearance(false);
};
