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
#include <QStandardPaths>

#include <iterator>

namespace {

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

// The name the folder-access row gives the folder Orrilo watches: none for the Desktop, of which the
// row speaks in its own words.
QString watchedFolderName(const QString& folder)
{
    const QString clean = QDir::cleanPath(folder);
    if (folder.isEmpty() || clean == QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)))
        return {};
    const QString name = QFileInfo(clean).fileName();
    return name.isEmpty() ? clean : name;
}

PermissionRow::Inputs desktopFolderInputs(const QString& appName, OnboardingViewState& state)
{
    const bool granted = state.effectiveDesktopFolder();
    const QString folderName = watchedFolderName(state.screenshotFolder());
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

constexpr int illustrationWidth = 260;
constexpr int illustrationHeight = 286;
constexpr int columnSpacing = 28;
constexpr int rowSpacing = 12;
constexpr int helperExtraSpacing = 2;
constexpr int launchCardSpacing = 16;

// From the intended spacing to the tightest, tried in order until the column fits.
constexpr PermissionsStepView::Spacing spacings[] = {{16, 7}, {14, 6}, {12, 5}, {10, 4}, {8, 3}};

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
      m_helper(new OnboardingTextBlock(OnboardingTexts::permissionsHelper(),
                                       {OnboardingFont::system(13), OnboardingTheme::textHelper(), 0, false, 0, 0},
                                       this))
{
    // Tab order: the rows' buttons, then the switch.
    setTabOrder(m_screenRecordingRow->button(), m_desktopFolderRow->button());
    setTabOrder(m_desktopFolderRow->button(), m_launchSetupCard->toggle());
    connect(&state, &OnboardingViewState::changed, this, &PermissionsStepView::refresh);
}

int PermissionsStepView::columnHeight(int width, Spacing spacing) const
{
    OnboardingTextBlock::Style bodyStyle = m_body->style();
    bodyStyle.lineSpacing = spacing.lines;
    return m_title->heightForWidth(width) + spacing.parts
           + OnboardingTextBlock::heightFor(m_body->text(), bodyStyle, width) + spacing.parts
           + m_screenRecordingRow->heightForWidth(width) + rowSpacing + m_desktopFolderRow->heightForWidth(width)
           + spacing.parts + helperExtraSpacing + m_helper->heightForWidth(width);
}

void PermissionsStepView::resizeEvent(QResizeEvent*)
{
    m_illustration->setGeometry(0, 0, illustrationWidth, illustrationHeight);
    m_launchSetupCard->setGeometry(0, illustrationHeight + launchCardSpacing, illustrationWidth,
                                   m_launchSetupCard->heightForWidth(illustrationWidth));

    const int left = illustrationWidth + columnSpacing;
    const int width = std::max(0, this->width() - left);
    m_spacing = spacings[std::size(spacings) - 1];
    for (const Spacing& candidate : spacings) {
        if (columnHeight(width, candidate) <= height()) {
            m_spacing = candidate;
            break;
        }
    }
    OnboardingTextBlock::Style bodyStyle = m_body->style();
    bodyStyle.lineSpacing = m_spacing.lines;
    m_body->setStyle(bodyStyle);

    int y = 0;
    const auto place = [&](QWidget* widget, int gapAfter) {
        const int height = widget->heightForWidth(width);
        widget->setGeometry(left, y, width, height);
        y += height + gapAfter;
    };
    place(m_title, m_spacing.parts);
    place(m_body, m_spacing.parts);
    place(m_screenRecordingRow, rowSpacing);
    place(m_desktopFolderRow, m_spacing.parts + helperExtraSpacing);
    place(m_helper, 0);
}

void PermissionsStepView::refresh()
{
    m_screenRecordingRow->setInputs(screenRecordingInputs(m_appName, m_state));
    m_desktopFolderRow->setInputs(desktopFolderInputs(m_appName, m_state));
}
