#pragma once

#include "OrriloPlatform/Storage/UserDefaults.h"
#include "UI/StatusBar/StatusBarPalette.h"

#include <QFutureWatcher>
#include <QList>
#include <QWidget>
#include <functional>

class AppSettings;
class ActivityIndicator;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class SegmentedPicker;
class SettingsSection;
class StepperControl;
class TwoLineLabel;

// The settings popover: every setting as a control bound to the settings object, the switch for
// the desktop's floating screenshot thumbnail, the folder being watched, and buttons whose
// requests (refresh the location, check for updates, restart the onboarding, quit) leave as signals.
class SettingsPopoverView : public QWidget
{
    Q_OBJECT

public:
    // The folder shown after "Current: " for the settings as they are now.
    using FolderResolver = std::function<QString()>;

    static constexpr int width = 360;
    static constexpr int height = 560;
    // The least height it may be given, where a screen holds no more beside the tray: its page
    // scrolls in what there is.
    static constexpr int minimumHeight = 200;

    // `appDefaults` holds the floating-thumbnail wish; the switch starts at
    // `disableFloatingThumbnailRequested`.
    SettingsPopoverView(QString appName, AppSettings& settings, FolderResolver resolveFolder, UserDefaults appDefaults,
                        bool disableFloatingThumbnailRequested, QWidget* parent = nullptr);

    void setDarkAppearance(bool dark, bool increaseContrast = false);
    // The floating-thumbnail switch's action.
    void setFloatingThumbnail(bool disabled);

    bool disableFloatingThumbnailRequested() const { return m_disableFloatingThumbnailRequested; }
    bool applyingFloatingThumbnailChange() const { return m_applyingFloatingThumbnailChange; }
    // Finds a control by its label (switches, buttons) or by a picker's label.
    QWidget* control(const QString& label) const;
    QList<SettingsSection*> sections() const { return m_sections; }
    QString currentFolderText() const;
    QScrollArea* scrollArea() const { return m_scroll; }

signals:
    void refreshLocationRequested();
    void updateCheckRequested();
    void onboardingRequested();
    void quitRequested();
    // The folder chooser of "Choose Manual Folder" closed, chosen or not.
    void folderChoiceEnded();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SettingsSection* section(const QString& title);
    QWidget* labelledPicker(const QString& label, QWidget* picker);
    QLabel* caption(const QString& text, int pixelSize);
    void bindSettings();
    void refreshFromSettings();
    void scheduleRefresh();
    void applyPalette();

    QString m_appName;
    AppSettings& m_settings;
    FolderResolver m_resolveFolder;
    UserDefaults m_appDefaults;
    bool m_disableFloatingThumbnailRequested;
    bool m_applyingFloatingThumbnailChange = false;
    bool m_refreshScheduled = false;
    StatusBarPalette m_palette = StatusBarPalette::forAppearance(false);
    QFutureWatcher<bool> m_floatingThumbnailChange;

    QScrollArea* m_scroll = nullptr;
    QList<SettingsSection*> m_sections;
    QList<QLabel*> m_captions;
    QCheckBox* m_islandEnabled = nullptr;
    QCheckBox* m_launchAtLogin = nullptr;
    StepperControl* m_maxHistory = nullptr;
    QComboBox* m_durationMode = nullptr;
    QWidget* m_durationRow = nullptr;
    SegmentedPicker* m_duration = nullptr;
    QCheckBox* m_pinnedKeepsVisible = nullptr;
    QComboBox* m_islandSize = nullptr;
    QCheckBox* m_floatingThumbnail = nullptr;
    QWidget* m_applyingRow = nullptr;
    QComboBox* m_locationMode = nullptr;
    QPushButton* m_chooseManualFolder = nullptr;
    TwoLineLabel* m_currentFolder = nullptr;
};
