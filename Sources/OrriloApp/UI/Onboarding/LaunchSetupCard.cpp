/*
 * Lays out and paints the launch-at-login card by hand: a heading line at the top, then a title
 * and wrapped description on the left, with the child switch centred beside them below the
 * heading. Height follows width because the description wraps to the width the padding, spacing
 * and switch leave over. The switch shows the getter's value and, when clicked, writes through the
 * setter and reads back; pressing the label area clicks the switch.
 */
#include "UI/Onboarding/LaunchSetupCard.h"

#include "UI/Common/AccessibleControl.h"
#include "UI/Onboarding/OnboardingFont.h"
#include "UI/Onboarding/OnboardingPainting.h"
#include "UI/Onboarding/OnboardingSwitch.h"
#include "UI/Onboarding/OnboardingTextLayout.h"
#include "UI/Onboarding/OnboardingTexts.h"
#include "UI/Onboarding/OnboardingTheme.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

namespace {

// The card's measurements in points; resizeEvent, mousePressEvent, heightForWidth and paintEvent
// each repeat the heading sum, so a change here moves all four in step.
constexpr qreal horizontalPadding = 18;
constexpr qreal verticalPadding = 16;
constexpr qreal headingSpacing = 10;
constexpr qreal labelSpacing = 4;
constexpr qreal switchSpacing = 12;

} // namespace

LaunchSetupCard::LaunchSetupCard(Binding isOn, const QString& appName, QWidget* parent)
    : QWidget(parent), m_isOn(std::move(isOn)), m_appName(appName), m_switch(new OnboardingSwitch(this))
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The card's texts name and describe its switch.
    AccessibleControl::attach(this, QAccessible::Grouping)->setName(OnboardingTexts::launchSetupHeading());
    m_switch->setAccessibleName(OnboardingTexts::launchAtLoginTitle());
    m_switch->setAccessibleDescription(descriptionText());
    // Runs before the click handler is connected and while the switch is still hidden, so the knob
    // jumps to the stored state without animating and nothing is written back.
    refresh();
    // After writing, the state is read back, so a refused or missing setter snaps the switch back
    // to what the getter reports; setChecked emits no clicked signal, so this does not loop.
    connect(m_switch, &QAbstractButton::clicked, this, [this](bool on) {
        if (m_isOn.set)
            m_isOn.set(on);
        refresh();
    });
}

QFont LaunchSetupCard::headingFont() const { return OnboardingFont::system(13, QFont::DemiBold, m_typeScale); }
QFont LaunchSetupCard::titleFont() const { return OnboardingFont::system(14, QFont::DemiBold, m_typeScale); }
QFont LaunchSetupCard::descriptionFont() const { return OnboardingFont::system(13, QFont::Normal, m_typeScale); }

void LaunchSetupCard::setTypeScale(qreal scale)
{
    if (scale == m_typeScale)
        return;
    m_typeScale = scale;
    updateGeometry();
    // The switch's vertical centre depends on the heading font's height, so it is placed again
    // with the new fonts.
    resizeEvent(nullptr);
    update();
}

void LaunchSetupCard::refresh()
{
    // With no getter the switch shows off.
    const bool on = m_isOn.get && m_isOn.get();
    if (m_switch->isChecked() != on)
        m_switch->setChecked(on);
}

QString LaunchSetupCard::descriptionText() const { return OnboardingTexts::launchAtLoginDescription(m_appName); }

qreal LaunchSetupCard::labelWidth(int width) const
{
    // At the hinted width 384 with the switch's 42-point hint: 384 - 36 - 12 - 42 = 294 points for
    // the wrapped description.
    return std::max<qreal>(0, width - 2 * horizontalPadding - switchSpacing - m_switch->sizeHint().width());
}

int LaunchSetupCard::heightForWidth(int width) const
{
    const qreal description = OnboardingTextLayout::wrap(descriptionText(), descriptionFont(), labelWidth(width)).size()
                              * QFontMetricsF(descriptionFont()).height();
    const qreal label = QFontMetricsF(titleFont()).height() + labelSpacing + description;
    // Padding, heading and gap, then the taller of the text column and the switch's 26-point hint,
    // rounded up.
    return qCeil(2 * verticalPadding + QFontMetricsF(headingFont()).height() + headingSpacing
                 + std::max<qreal>(label, m_switch->sizeHint().height()));
}

QSize LaunchSetupCard::sizeHint() const { return {384, heightForWidth(384)}; }

void LaunchSetupCard::resizeEvent(QResizeEvent*)
{
    const QSize size = m_switch->sizeHint();
    const qreal labelTop = verticalPadding + QFontMetricsF(headingFont()).height() + headingSpacing;
    const qreal labelHeight = height() - verticalPadding - labelTop;
    // The hint carries a 2-point margin around the track, so adding 2 puts the track's right edge
    // exactly on the right padding.
    m_switch->setGeometry(width() - int(horizontalPadding) - size.width() + 2,
                          int(labelTop + (labelHeight - size.height()) / 2), size.width(), size.height());
}

void LaunchSetupCard::mousePressEvent(QMouseEvent* event)
{
    // The switch's label toggles it too, as a switch's label does.
    const qreal labelTop = verticalPadding + QFontMetricsF(headingFont()).height() + headingSpacing;
    // Only the area below the heading counts, and the toggle happens on press rather than release;
    // presses on the switch itself go to the switch.
    if (event->button() == Qt::LeftButton && event->position().y() >= labelTop) {
        m_switch->click();
        return;
    }
    QWidget::mousePressEvent(event);
}

void LaunchSetupCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    OnboardingPainting::fillAndStroke(painter, QRectF(rect()), 18, OnboardingTheme::surfaceRaised(),
                                      OnboardingTheme::border());

    qreal y = verticalPadding;
    const QFontMetricsF heading(headingFont());
    painter.setFont(headingFont());
    painter.setPen(OnboardingTheme::textHelper());
    painter.drawText(QPointF(horizontalPadding, y + heading.ascent()), OnboardingTexts::launchSetupHeading());
    y += heading.height() + headingSpacing;

    const QFontMetricsF title(titleFont());
    const QFontMetricsF description(descriptionFont());
    const auto lines = OnboardingTextLayout::wrap(descriptionText(), descriptionFont(), labelWidth(width()));
    const qreal labelHeight = title.height() + labelSpacing + lines.size() * description.height();
    const qreal available = height() - verticalPadding - y;
    // The text column is centred vertically in the space below the heading, as the switch is in
    // resizeEvent, but never rises into the heading gap.
    y += std::max<qreal>(0, (available - labelHeight) / 2);
    painter.setFont(titleFont());
    painter.setPen(OnboardingTheme::textPrimary());
    painter.drawText(QPointF(horizontalPadding, y + title.ascent()), OnboardingTexts::launchAtLoginTitle());
    y += title.height() + labelSpacing;
    painter.setFont(descriptionFont());
    painter.setPen(OnboardingTheme::textHelper());
    for (const auto& line : lines) {
        painter.drawText(QPointF(horizontalPadding, y + description.ascent()), line.text);
        y += description.height();
    }
}
