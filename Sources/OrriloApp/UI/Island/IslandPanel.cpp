#include "UI/Island/IslandPanel.h"

#include <QGridLayout>
#include <QKeyEvent>

IslandPanel::IslandPanel(QWidget* parent) : FloatingPanel(parent)
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The controller frames the panel; the content must not hold it at an earlier size.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
}

void IslandPanel::setContentView(QWidget* contentView)
{
    auto* grid = static_cast<QGridLayout*>(layout());
    if (m_contentView) {
        grid->removeWidget(m_contentView);
        m_contentView->deleteLater();
    }
    m_contentView = contentView;
    // The content sits at the bottom-right corner, where the island is anchored.
    if (contentView)
        grid->addWidget(contentView, 0, 0, Qt::AlignRight | Qt::AlignBottom);
}

void IslandPanel::keyPressEvent(QKeyEvent* event)
{
    if (onKeyDown && onKeyDown(event)) {
        event->accept();
        return;
    }
    FloatingPanel::keyPressEvent(event);
}
