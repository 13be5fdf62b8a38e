/*
 * Builds and lays out the permissions step: the illustration sits in a fixed slot on the left,
 * centred vertically, with a column to its right holding the title, the body, the two permission
 * rows, the helper line and the launch card. The rows' inputs come from OnboardingViewState and
 * are rebuilt by refresh on every changed signal. On each resize, resizeEvent searches for the
 * widest spacing and the largest type scale at which both row descriptions show whole and the
 * column fits the height. It then stacks the widgets top down with the same gaps that columnHeight
 * adds up.
 */
#include "UI/Onboarding/PermissionsStepView.h"

#include "UI/Onboarding/FooterButton.h"
#include "UI/Onboarding/OnboardingFont.h"
#include "UI/Onboarding/OnboardingStepStyle.h"
#include "UI/Onboarding/OnboardingSwitch.h"
#include "UI/Onboarding/OnboardingTexts.h"
#include "UI/Onboarding/OnboardingTheme.h"
#include "UI/Onboarding/OnboardingViewState.h"
#include "UI/Onboarding/PermissionRow.h"
#include "UI/Onboarding/PermissionsIllustration.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <iterator>

namespace {

// Whether the permission is granted sets both the status and the button's title. The action holds
// the state through a QPointer, so a press after the state object is destroyed does nothing
// instead of using a dangling reference.
PermissionRow::Inputs screenRecordingInputs(const QString& appName, OnboardingViewState& state)
{
    const bool granted = state.effectiveScreenRecording();
    return {QStringLiteral("record.circle"),
            OnboardingTexts::screenRecordingTitle(),
            OnboardingTexts::screenRecordingDescription(appName),
            granted,
            OnboardingTexts::permissionActionTitle(granted),
            [state = QPointer(&state)] {
                if (state)
                    state->toggleScreenRecordingPreview();
            }};
}

PermissionRow::Inputs desktopFolderInputs(const QString& appName, OnboardingViewState& state)
{
    const bool granted = state.effectiveDesktopFolder();
    // The watched folder's name appears in both the row's title and its description.
    const QString folderName = state.watchedFolderName();
    return {QStringLiteral("desktopcomputer"),
            OnboardingTexts::desktopFolderTitle(folderName),
            OnboardingTexts::desktopFolderDescription(appName, folderName),
            granted,
            OnboardingTexts::permissionActionTitle(granted),
            [state = QPointer(&state)] {
                if (state)
                    state->toggleDesktopFolderPreview();
            }};
}

} // namespace

namespace {

// These are the same values as the illustration's sizeHint. The column starts at 260 + 28 = 288.
constexpr int illustrationWidth = 260;
constexpr int illustrationHeight = 286;
constexpr int columnSpacing = 28;
constexpr int rowSpacing = 12;
// These gaps are added on top of the part spacing: 2 more before the helper line and 6 more before
// the launch card.
constexpr int helperExtraSpacing = 2;
constexpr int launchCardExtraSpacing = 6;
constexpr int helperFontSize = 13;

// Tried in order until the column fits: the intended spacing down to the tightest at each type
// scale, from the intended type down.
constexpr int partSpacings[] = {16, 14, 12, 10, 8};
constexpr qreal typeScales[] = {1.0, 0.95, 0.9, 0.85, 0.8, 0.75, 0.7};
// Where even that is too tall (a short screen at a large scale), tighter still at the smallest type.
constexpr int lastResortSpacings[] = {6, 4};

// Called with 1 at construction. applyTypeScale rebuilds it at each scale.
OnboardingTextBlock::Style helperStyle(qreal scale)
{
    return {OnboardingFont::system(helperFontSize, QFont::Normal, scale),
            OnboardingTheme::textHelper(),
            0,
            false,
            0,
            0,
            false};
}

// Keeps every field of the style except the font, which is rebuilt at pixelSize with the scale
// applied and with the style's weight kept.
OnboardingTextBlock::Style scaledStyle(OnboardingTextBlock::Style style, int pixelSize, qreal scale)
{
    style.font = OnboardingFont::system(pixelSize, QFont::Weight(style.font.weight()), scale);
    return style;
}

} // namespace

PermissionsStepView::PermissionsStepView(const QString& appName, OnboardingViewState& state,
                                         LaunchSetupCard::Binding launchAtLogin, QWidget* parent)
    : QWidget(parent), m_appName(appName), m_state(state),
      m_screenRecordingRow(new PermissionRow(screenRecordingInputs(appName, state), this)),
      m_desktopFolderRow(new PermissionRow(desktopFolderInputs(appName, state), this)),
      m_launchSetupCard(new LaunchSetupCard(std::move(launchAtLogin), appName, this)),
      m_illustration(new PermissionsIllustration(this)),
      m_title(
          new OnboardingTextBlock(OnboardingTexts::permissionsTitle(appName), OnboardingStepStyle::title(false), this)),
      m_body(
          new OnboardingTextBlock(OnboardingTexts::permissionsBody(appName), OnboardingStepStyle::body(false), this)),
      m_helper(new OnboardingTextBlock(OnboardingTexts::permissionsHelper(), helperStyle(1), this))
{
    // Tab order: the rows' buttons, then the switch.
    setTabOrder(m_screenRecordingRow->button(), m_desktopFolderRow->button());
    setTabOrder(m_desktopFolderRow->button(), m_launchSetupCard->toggle());
    // Every change of the view state rebuilds both rows' inputs.
    connect(&state, &OnboardingViewState::changed, this, &PermissionsStepView::refresh);
}

// Title and body styles are rebuilt from their base styles on each call, so repeated calls with
// different scales do not compound.
void PermissionsStepView::applyTypeScale(qreal scale)
{
    m_title->setStyle(scaledStyle(OnboardingStepStyle::title(false), OnboardingStepStyle::titleSize, scale));
    m_body->setStyle(scaledStyle(OnboardingStepStyle::body(false), OnboardingStepStyle::bodySize, scale));
    m_helper->setStyle(helperStyle(scale));
    m_screenRecordingRow->setTypeScale(scale);
    m_desktopFolderRow->setTypeScale(scale);
    m_launchSetupCard->setTypeScale(scale);
}

// This must add the same gaps that resizeEvent's place calls use, or the fit test and the real
// layout disagree. At spacing 16 the gaps total 16 + 16 + 12 + 18 + 22 = 84, plus the six widgets'
// heights.
int PermissionsStepView::columnHeight(int width, int partSpacing) const
{
    return m_title->heightForWidth(width) + partSpacing + m_body->heightForWidth(width) + partSpacing
           + m_screenRecordingRow->heightForWidth(width) + rowSpacing + m_desktopFolderRow->heightForWidth(width)
           + partSpacing + helperExtraSpacing + m_helper->heightForWidth(width) + partSpacing + launchCardExtraSpacing
           + m_launchSetupCard->heightForWidth(width);
}

// Only the two row descriptions are tested. The title, body and helper may wrap to any number of
// lines.
bool PermissionsStepView::showsWholeTexts(int width) const
{
    return m_screenRecordingRow->showsWholeDescription(width) && m_desktopFolderRow->showsWholeDescription(width);
}

void PermissionsStepView::resizeEvent(QResizeEvent*)
{
    // If the step is shorter than 286, the top is negative and the illustration overhangs equally
    // above and below.
    m_illustration->setGeometry(0, (height() - illustrationHeight) / 2, illustrationWidth, illustrationHeight);

    const int left = illustrationWidth + columnSpacing;
    const int width = std::max(0, this->width() - left);
    // Heights depend on the fonts, so each candidate first applies its scale to every widget and
    // only then measures.
    const auto fits = [&](const Fit& candidate) {
        applyTypeScale(candidate.typeScale);
        return showsWholeTexts(width) && columnHeight(width, candidate.partSpacing) <= height();
    };
    // The outer loop runs over type scales, so all five spacings are tried at scale 1.0 before the
    // type shrinks. For example, a column that first fits at 0.95 with spacing 10 is found on the
    // ninth try. There are at most 35 tries before the last-resort spacings.
    m_fit = [&]() -> Fit {
        for (const qreal scale : typeScales)
            for (const int spacing : partSpacings)
                if (fits({spacing, scale}))
                    return {spacing, scale};
        const qreal smallest = typeScales[std::size(typeScales) - 1];
        for (const int spacing : lastResortSpacings)
            if (fits({spacing, smallest}))
                return {spacing, smallest};
        // If nothing fits, spacing 4 at scale 0.7 is used anyway, and the column may run past the
        // bottom.
        return {lastResortSpacings[std::size(lastResortSpacings) - 1], smallest};
    }();
    // The search leaves the last tried scale applied, which can differ from the chosen one, so the
    // chosen scale is applied again.
    applyTypeScale(m_fit.typeScale);

    int y = 0;
    // Each widget gets its height for the column width, and y moves past it by that height plus
    // the gap after it.
    const auto place = [&](QWidget* widget, int gapAfter) {
        const int height = widget->heightForWidth(width);
        widget->setGeometry(left, y, width, height);
        y += height + gapAfter;
    };
    place(m_title, m_fit.partSpacing);
    place(m_body, m_fit.partSpacing);
    place(m_screenRecordingRow, rowSpacing);
    place(m_desktopFolderRow, m_fit.partSpacing + helperExtraSpacing);
    place(m_helper, m_fit.partSpacing + launchCardExtraSpacing);
    place(m_launchSetupCard, 0);
}

void PermissionsStepView::refresh()
{
    m_screenRecordingRow->setInputs(screenRecordingInputs(m_appName, m_state));
    m_desktopFolderRow->setInputs(desktopFolderInputs(m_appName, m_state));
}
