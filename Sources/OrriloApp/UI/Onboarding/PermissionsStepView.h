#pragma once

#include "UI/Onboarding/LaunchSetupCard.h"
#include "UI/Onboarding/OnboardingTextBlock.h"

#include <QWidget>

class OnboardingViewState;
class PermissionRow;

// The second step: the illustration, centred in its column, beside the title, the privacy note,
// the permission rows (screen recording, Desktop folder), a helper line and the launch-at-login
// card. The rows follow the view state. When the column needs more height than the step has (wide
// fonts), the spacing between its parts tightens and then its type is drawn smaller, so that
// nothing is cut; the note keeps its line spacing.
class PermissionsStepView : public QWidget
{
    Q_OBJECT

public:
    PermissionsStepView(const QString& appName, OnboardingViewState& state, LaunchSetupCard::Binding launchAtLogin,
                        QWidget* parent = nullptr);

    PermissionRow* screenRecordingRow() const { return m_screenRecordingRow; }
    PermissionRow* desktopFolderRow() const { return m_desktopFolderRow; }
    LaunchSetupCard* launchSetupCard() const { return m_launchSetupCard; }

    // Takes the rows' values from the view state again.
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // How the column fits the step: the spacing between its parts, and the scale of its type.
    struct Fit
    {
        int partSpacing = 16;
        qreal typeScale = 1;
    };

    void applyTypeScale(qreal scale);
    // The column's height at a width, and whether every text shows whole there.
    int columnHeight(int width, int partSpacing) const;
    bool showsWholeTexts(int width) const;

    QString m_appName;
    OnboardingViewState& m_state;
    PermissionRow* m_screenRecordingRow;
    PermissionRow* m_desktopFolderRow;
    LaunchSetupCard* m_launchSetupCard;
    QWidget* m_illustration;
    OnboardingTextBlock* m_title;
    OnboardingTextBlock* m_body;
    OnboardingTextBlock* m_helper;
    Fit m_fit;
};
