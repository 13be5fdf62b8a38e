#pragma once

#include <QWidget>

// Text that wraps anywhere onto at most two lines and is cut with an ellipsis after that (long
// folder paths).
class TwoLineLabel : public QWidget
{
    Q_OBJECT

public:
    explicit TwoLineLabel(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    // The lines as shown at the current width.
    QStringList visibleLines() const;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList linesFor(qreal width) const;

    QString m_text;
};
