#pragma once

#include "UI/Onboarding/LaunchSetupCard.h"
#include "UI/Onboarding/OnboardingTextBlock.h"

#include <QWidget>

class OnboardingViewState;
class PermissionRow;

// The second step: the illustration with the launch-at-login card below it, beside the title, the
// privacy note and the permission rows (screen recording, and access to the folder Orrilo watches:
// the Desktop, or the folder this desktop saves screenshots into). The rows follow the view state. When the texts need
// more height than the step has (wide fonts), the column's spacing and the note's line spacing tighten, so that nothing
// is cut.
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

    // The spacing the column uses at a height: between its parts, and between the note's lines.
    struct Spacing
    {
        int parts = 16;
        int lines = 7;
    };
    Spacing spacing() const { return m_spacing; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int columnHeight(int width, Spacing spacing) const;

    QString m_appName;
    OnboardingViewState& m_state;
    PermissionRow* m_screenRecordingRow;
    PermissionRow* m_desktopFolderRow;
    LaunchSetupCard* m_launchSetupCard;
    QWidget* m_illustration;
    OnboardingTextBlock* m_title;
    OnboardingTextBlock* m_body;
    OnboardingTextBlock* m_helper;
    Spacing m_spacing;
};
