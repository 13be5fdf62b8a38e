#pragma once

#include "UI/StatusBar/StatusBarPalette.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

// A large action of the status menu: an icon on a gradient disc, a title and a subtitle, on a
// rounded plate that brightens and gains an accent outline while highlighted. A tap anywhere on
// it, or Space or Return while it has the keyboard, reports clicked().
class ActionCard : public QWidget
{
    Q_OBJECT

public:
    using IconPainter = std::function<void(QPainter& painter, const QRectF& disc)>;

    ActionCard(QString title, QString subtitle, QList<QColor> iconBackground, bool isHighlighted, IconPainter icon,
               QWidget* parent = nullptr);

    void setContent(const QString& subtitle, const QList<QColor>& iconBackground, bool isHighlighted);
    void setPalette(const StatusBarPalette& palette);
    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    QList<QColor> iconBackground() const { return m_iconBackground; }
    bool isHighlighted() const { return m_isHighlighted; }

    // Where the title and the subtitle are written, in the card's coordinates.
    QRectF titleRect() const;
    QRectF subtitleRect() const;

    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_title;
    QString m_subtitle;
    QList<QColor> m_iconBackground;
    bool m_isHighlighted;
    IconPainter m_icon;
    StatusBarPalette m_palette = StatusBarPalette::forAppearance(false);
    bool m_pressed = false;
};
