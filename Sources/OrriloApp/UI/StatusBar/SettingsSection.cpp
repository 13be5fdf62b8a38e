/*
 * Builds one titled group: a semibold title label over an inner vertical layout that callers fill
 * through content(). The section is painted on a faint rounded plate whose colours, like the
 * title's, come from the palette passed to setPalette.
 */
#include "UI/StatusBar/SettingsSection.h"

#include "Editor/Geometry/ContinuousRoundedRect.h"
#include "UI/Common/AccessibleControl.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

SettingsSection::SettingsSection(const QString& title, QWidget* parent) : QWidget(parent)
{
    // Maximum width keeps the plate no wider than its content's size hint, and Fixed height holds
    // it at the hint.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    AccessibleControl::attach(this, QAccessible::Grouping)->setName(title);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(10, 10, 10, 10);
    stack->setSpacing(8);
    m_title = new QLabel(title, this);
    QFont font;
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    m_title->setFont(font);
    stack->addWidget(m_title);
    m_content = new QVBoxLayout;
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(8);
    stack->addLayout(m_content);
    // Colours the title from the default light palette until the owner passes another one.
    setPalette(m_palette);
}

QString SettingsSection::title() const { return m_title->text(); }

void SettingsSection::setPalette(const StatusBarPalette& palette)
{
    m_palette = palette;
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, palette.secondary);
    m_title->setPalette(titlePalette);
    update();
}

void SettingsSection::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 10 px corner radius, filled with primary at 4% opacity, or at 5.6% with increased
    // contrast.
    painter.fillPath(ContinuousRoundedRect::path(QRectF(rect()), 10), m_palette.primaryAt(0.04));
}
