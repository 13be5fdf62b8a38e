#pragma once

#include "UI/Common/TooltipEntry.h"
#include "UI/Common/TooltipPlacement.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QSizeF>
#include <QWidget>
#include <optional>

class AppTooltip;
class TooltipBubbleView;

// Draws the tooltip bubbles of every source inside one container (a window's root view), above
// all other content and kept inside the container's bounds. It is a transparent overlay child of
// the container that takes no clicks. When several sources are visible at once, the last one in
// the container's widget tree wins.
class AppTooltipHost : public QWidget
{
    Q_OBJECT

public:
    // Makes `container` a tooltip host (once; later calls return the same host).
    static AppTooltipHost* install(QWidget* container);
    // The host of the nearest container above `widget`, or null.
    static AppTooltipHost* hostFor(const QWidget* widget);

    static TooltipPlacement placement(const QRectF& anchor, const QSizeF& bubbleSize, const QSizeF& containerSize);
    // The size used before any bubble has been measured.
    static QSizeF defaultBubbleSize() { return {140, 36}; }

    QWidget* container() const { return parentWidget(); }
    std::optional<TooltipEntry> activeEntry() const { return m_activeEntry; }
    QSizeF bubbleSize() const { return m_bubbleSize; }
    // The bubble widget while one is shown, else null.
    TooltipBubbleView* bubble() const;

    // A source's published list: its entry while visible, none otherwise.
    void publish(const AppTooltip* source, const std::optional<TooltipEntry>& entry);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit AppTooltipHost(QWidget* container);
    void chooseActiveEntry();
    void layoutBubble();

    QHash<const AppTooltip*, TooltipEntry> m_published;
    QHash<const AppTooltip*, QPointer<QWidget>> m_sourceWidgets;
    QSet<const AppTooltip*> m_watchedSources;
    std::optional<TooltipEntry> m_activeEntry;
    QSizeF m_bubbleSize{0, 0};
    TooltipBubbleView* m_bubble = nullptr;
};
