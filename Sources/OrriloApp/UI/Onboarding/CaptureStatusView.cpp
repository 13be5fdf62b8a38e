/*
 * Shows one of three looks picked by the state. Idle and waiting share a sparkle line. Success
 * draws a boxed check mark that springs in as m_animation drives m_entrance from 0 to 1. Timeout
 * draws up to two centred lines of helper text whose folder path may lose its middle. text,
 * layoutText and timeoutLines build what is shown, and sizeHint sizes the widget from the same
 * strings. describe keeps the accessible name in step and voices changes through the spoken
 * notice; setState and setFolder each refresh the name, geometry and paint.
 */
#include "UI/Onboarding/CaptureStatusView.h"

#include "UI/Common/AccessibleControl.h"
#include "UI/Common/AccessibleText.h"
#include "UI/Common/SpokenNotice.h"
#include "UI/Common/SymbolImage.h"
#include "UI/Island/FileNameDisplay.h"
#include "UI/Onboarding/OnboardingFont.h"
#include "UI/Onboarding/OnboardingPainting.h"
#include "UI/Onboarding/OnboardingTextLayout.h"
#include "UI/Onboarding/OnboardingTexts.h"
#include "UI/Onboarding/OnboardingTheme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVariantAnimation>
#include <QtMath>

namespace {

QFont waitingFont() { return OnboardingFont::system(13, QFont::Medium); }
QFont successFont() { return OnboardingFont::system(15, QFont::DemiBold); }
QFont timeoutFont() { return OnboardingFont::system(13); }

constexpr qreal waitingSymbolSize = 13;
constexpr qreal successSymbolSize = 17;
constexpr qreal symbolSpacing = 6;

} // namespace

CaptureStatusView::CaptureStatusView(const QString& appName, OnboardingCaptureShortcuts shortcuts,
                                     FirstScreenshotState state, QWidget* parent)
    : QWidget(parent), m_appName(appName), m_shortcuts(shortcuts), m_state(state),
      m_animation(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A spring of 0.28 s response with a little overshoot.
    m_animation->setDuration(360);
    // OutBack overshoots past 1 before settling, so m_entrance briefly exceeds 1; paintEvent
    // clamps the opacity but lets the scale go above 1.
    m_animation->setEasingCurve(QEasingCurve(QEasingCurve::OutBack));
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    // Each frame stores the eased value in m_entrance and repaints.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_entrance = value.toReal();
        update();
    });
    // A line of the step's text; each new state is said as it comes, as an announcement of its own,
    // so that a screen reader does not read the whole window again for it.
    AccessibleControl::attach(this, QAccessible::StaticText);
    // The notice must exist before describe runs. In the constructor describe only sets the first
    // name, because the name is still empty then.
    m_notice = new SpokenNotice(this);
    describe();
}

void CaptureStatusView::describe()
{
    // Spoken with the whole folder, however much of it the line shows.
    const QString spoken = AccessibleText::spoken(
        m_state == FirstScreenshotState::timeout
            ? OnboardingTexts::stillWaiting(m_appName, m_shortcuts, FileNameDisplay::singleLine(m_folder))
            : text());
    // Unchanged text is not said again: a new folder while waiting changes nothing spoken, so
    // nothing is said.
    if (spoken == accessibleName())
        return;
    // The first name, set from the constructor, is never spoken; later ones are spoken only while
    // the view is shown.
    const bool first = accessibleName().isEmpty();
    AccessibleControl::of(this)->setName(spoken);
    // What the step shows when it arrives is read with the step.
    if (!first && isVisible())
        m_notice->say(spoken);
}

void CaptureStatusView::setState(FirstScreenshotState state)
{
    if (state == m_state)
        return;
    m_state = state;
    // The spring plays only when success arrives while visible. Any other change, including
    // success while hidden, stops it and settles the entrance at 1, so a hidden view never keeps a
    // half-drawn box.
    if (state == FirstScreenshotState::success && isVisible()) {
        m_entrance = 0;
        m_animation->start();
    } else {
        m_animation->stop();
        m_entrance = 1;
    }
    describe();
    // Text length changes with the state and the folder, so the layout has to ask for the new
    // sizeHint.
    updateGeometry();
    update();
}

void CaptureStatusView::setFolder(const QString& folder)
{
    if (folder == m_folder)
        return;
    m_folder = folder;
    describe();
    updateGeometry();
    update();
}

QString CaptureStatusView::text() const
{
    // Idle shares the waiting text; timeout breaks out to the laid-out text below.
    switch (m_state) {
    case FirstScreenshotState::idle:
    case FirstScreenshotState::waiting:
        return OnboardingTexts::waitingForScreenshot();
    case FirstScreenshotState::success:
        return OnboardingTexts::screenshotDetected();
    case FirstScreenshotState::timeout:
        break;
    }
    // The laid-out form goes through asWritten, just as timeoutLines does line by line.
    return OnboardingTextLayout::asWritten(layoutText());
}

QString CaptureStatusView::layoutText() const
{
    // With no folder the hint names none and needs no eliding.
    if (m_folder.isEmpty())
        return OnboardingTexts::stillWaiting(m_appName, m_shortcuts);
    // The whole path where it fits, on one line: a name from the disk shows as the characters it
    // holds, and a line break inside the path would hide where it starts.
    return OnboardingTextLayout::elideMiddleToFit(
        [this](const QString& folder) {
            // Each candidate path is kept together in the sentence before its fit is measured.
            return OnboardingTexts::stillWaiting(m_appName, m_shortcuts, OnboardingTextLayout::keptTogether(folder));
        },
        FileNameDisplay::singleLine(m_folder), timeoutFont(), timeoutTextWidth, timeoutMaximumLines);
}

QList<OnboardingTextLayout::Line> CaptureStatusView::timeoutLines() const
{
    // Wraps at timeoutTextWidth (430) into at most timeoutMaximumLines (2). Each line's text then
    // goes through asWritten, keeping the width measured by wrap.
    auto lines = OnboardingTextLayout::wrap(layoutText(), timeoutFont(), timeoutTextWidth, timeoutMaximumLines);
    for (auto& line : lines)
        line.text = OnboardingTextLayout::asWritten(line.text);
    return lines;
}

QSizeF CaptureStatusView::successBoxSize() const
{
    const QFontMetricsF metrics(successFont());
    // The box is 16 padding, a 17-point symbol, a 10-point gap, the text and 16 padding wide, and
    // 12 above and below the taller of symbol and line; a 100-point text gives 159 wide.
    return {16 + successSymbolSize + 10 + metrics.horizontalAdvance(text()) + 16,
            12 + std::max(successSymbolSize, metrics.height()) + 12};
}

QSize CaptureStatusView::sizeHint() const
{
    switch (m_state) {
    case FirstScreenshotState::idle:
    case FirstScreenshotState::waiting: {
        const QFontMetricsF metrics(waitingFont());
        // Symbol, 6-point gap and text width, rounded up; the height is one line of the 13-point
        // font.
        return {qCeil(waitingSymbolSize + symbolSpacing + metrics.horizontalAdvance(text())), qCeil(metrics.height())};
    }
    case FirstScreenshotState::success: {
        // Room for the box's overshoot as it springs in.
        const QSizeF box = successBoxSize();
        return {qCeil(box.width()) + 8, qCeil(box.height()) + 4};
    }
    case FirstScreenshotState::timeout:
        break;
    }
    const auto lines = timeoutLines();
    qreal widest = 0;
    for (const auto& line : lines)
        widest = std::max(widest, line.width);
    // The widest wrapped line by as many font lines as there are; two lines give twice the line
    // height.
    return {qCeil(widest), qCeil(lines.size() * QFontMetricsF(timeoutFont()).height())};
}

void CaptureStatusView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF bounds(rect());

    if (m_state == FirstScreenshotState::success) {
        const QSizeF size = successBoxSize();
        // The box is centred in the widget, so the extra room from sizeHint splits evenly around
        // it.
        const QRectF box(QPointF(bounds.center().x() - size.width() / 2, bounds.center().y() - size.height() / 2),
                         size);
        painter.setOpacity(std::clamp<qreal>(m_entrance, 0, 1));
        // Scale runs from 0.9 at entrance 0 to 1 when settled, about the box's centre.
        const qreal scale = 0.9 + 0.1 * m_entrance;
        painter.translate(box.center());
        painter.scale(scale, scale);
        painter.translate(-box.center());
        OnboardingPainting::fillAndStroke(painter, box, 12, OnboardingTheme::surfaceMuted(), OnboardingTheme::border());
        const QRectF symbol(box.left() + 16, box.center().y() - successSymbolSize / 2, successSymbolSize,
                            successSymbolSize);
        SymbolImage::paint(painter, QStringLiteral("checkmark.circle.fill"), symbol, OnboardingTheme::success(),
                           SymbolImage::Weight::semibold);
        const QFontMetricsF metrics(successFont());
        painter.setFont(successFont());
        painter.setPen(OnboardingTheme::textPrimary());
        // A baseline at the centre plus half of ascent minus descent centres the text's height on
        // the box's centre.
        painter.drawText(QPointF(symbol.right() + 10, box.center().y() + (metrics.ascent() - metrics.descent()) / 2),
                         text());
        return;
    }

    if (m_state == FirstScreenshotState::timeout) {
        const QFontMetricsF metrics(timeoutFont());
        painter.setFont(timeoutFont());
        painter.setPen(OnboardingTheme::textHelper());
        qreal y = 0;
        for (const auto& line : timeoutLines()) {
            // Each line is centred on its own width, and the lines are stacked one font height
            // apart from the top.
            painter.drawText(QPointF((width() - line.width) / 2, y + metrics.ascent()), line.text);
            y += metrics.height();
        }
        return;
    }

    const QFontMetricsF metrics(waitingFont());
    const qreal textWidth = metrics.horizontalAdvance(text());
    // Symbol and text are centred together as one group.
    const qreal left = (width() - (waitingSymbolSize + symbolSpacing + textWidth)) / 2;
    SymbolImage::paint(painter, QStringLiteral("sparkles"),
                       QRectF(left, (height() - waitingSymbolSize) / 2, waitingSymbolSize, waitingSymbolSize),
                       OnboardingTheme::textHelper(), SymbolImage::Weight::medium);
    painter.setFont(waitingFont());
    painter.setPen(OnboardingTheme::textHelper());
    painter.drawText(
        QPointF(left + waitingSymbolSize + symbolSpacing, (height() + metrics.ascent() - metrics.descent()) / 2),
        text());
}
