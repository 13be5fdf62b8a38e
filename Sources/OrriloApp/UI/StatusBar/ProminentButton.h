#pragma once

#include <QAbstractButton>
#include <QColor>

// A filled, tinted push button with a symbol and a label centred across its whole width.
class ProminentButton : public QAbstractButton
{
    Q_OBJECT

public:
    ProminentButton(QString symbol, const QString& text, QColor tint, QColor foreground, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static QFont labelFont();

    QString m_symbol;
    QColor m_tint;
    QColor m_foreground;
};
