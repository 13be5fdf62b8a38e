/*
 * Builds the settings popover: a fixed-width scroll area whose page holds titled sections of
 * checkboxes, combo boxes, a segmented picker and a stepper, each wired to the AppSettings object.
 * Controls write settings directly. Any settings change schedules one queued refreshFromSettings,
 * which pushes every value back into the controls with their signals blocked so the refresh does
 * not write again. The floating-thumbnail switch is handled separately: its change is written on a
 * worker thread through the stored defaults, and the switch stays disabled with an "Applying..."
 * row shown until the read-back value arrives. Buttons that act outside the popover only emit
 * signals for the owner.
 */
#include "UI/StatusBar/SettingsPopoverView.h"

#include "Models/AppSettings.h"
#include "Models/SettingsTable.h"
#include "Services/ScreenshotThumbnailPreference.h"
#include "UI/Common/AccessibleText.h"
#include "UI/Common/FocusRing.h"
#include "UI/StatusBar/ActivityIndicator.h"
#include "UI/StatusBar/PageWheelScrolling.h"
#include "UI/StatusBar/SegmentedPicker.h"
#include "UI/StatusBar/SettingsSection.h"
#include "UI/StatusBar/StepperControl.h"
#include "UI/StatusBar/TwoLineLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The corners of the style's buttons, which the keyboard's ring follows.
constexpr double standardControlRadius = 3;

// Sizes the font in pixels rather than points.
QFont pixelFont(int size, QFont::Weight weight = QFont::Normal)
{
    QFont font;
    font.setPixelSize(size);
    font.setWeight(weight);
    return font;
}

template <typename Enum>
void fillPicker(QComboBox* picker, const QList<std::pair<Enum, QString>>& options)
{
    // Each item carries its enum as an int, which selectInPicker and the combo handlers in
    // bindSettings turn back into the enum.
    for (const auto& [value, label] : options)
        picker->addItem(label, QVariant::fromValue(int(value)));
}

template <typename Enum>
void selectInPicker(QComboBox* picker, Enum value)
{
    const QSignalBlocker blocker(picker);
    // Signals are blocked so selecting from settings does not fire currentIndexChanged and write
    // the value back. A value with no item leaves the combo at index -1 with nothing selected.
    picker->setCurrentIndex(picker->findData(QVariant::fromValue(int(value))));
}

void setChecked(QCheckBox* box, bool checked)
{
    // Blocked for the same reason: a refresh must not emit toggled.
    const QSignalBlocker blocker(box);
    box->setChecked(checked);
}

} // namespace

SettingsPopoverView::SettingsPopoverView(QString appName, AppSettings& settings, FolderResolver resolveFolder,
                                         UserDefaults appDefaults, bool disableFloatingThumbnailRequested,
                                         QWidget* parent)
    : QWidget(parent), m_appName(std::move(appName)), m_settings(settings), m_resolveFolder(std::move(resolveFolder)),
      m_appDefaults(std::move(appDefaults)), m_disableFloatingThumbnailRequested(disableFloatingThumbnailRequested)
{
    setObjectName(QStringLiteral("SettingsPopoverView"));
    // Its width is fixed; a screen too short for its height makes it shorter, and its page scrolls.
    setFixedWidth(width);
    setMinimumHeight(minimumHeight);
    resize(width, height);
    // Children that set no font of their own inherit this 13-pixel one.
    setFont(pixelFont(13));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always shown, so the page's width does not change when its content grows past the viewport.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The area resizes the page to fill the viewport, never below the page's own minimum size;
    // beyond that, the page scrolls.
    m_scroll->setWidgetResizable(true);
    // The page scrolls to the control the keyboard is on; the area itself shows no focus, so it is
    // no Tab stop.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(m_scroll);

    auto* page = new QWidget;
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(14);
    m_scroll->setWidget(page);
    // Lets eventFilter see the page's layout requests.
    page->installEventFilter(this);
    // The scroll area turns the page's background filling on; the popover's rounded panel must show.
    page->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);

    // General
    SettingsSection* general = section(QStringLiteral("General"));
    // The checkbox text uses the app name passed in.
    m_islandEnabled = new QCheckBox(QStringLiteral("Enable ") + m_appName);
    m_launchAtLogin = new QCheckBox(QStringLiteral("Launch at login"));
    m_maxHistory = new StepperControl(QStringLiteral("Max history: "), 1, 100);
    general->content()->addWidget(m_islandEnabled, 0, Qt::AlignLeft);
    general->content()->addWidget(m_launchAtLogin, 0, Qt::AlignLeft);
    general->content()->addWidget(m_maxHistory, 0, Qt::AlignLeft);

    // Visibility
    SettingsSection* visibility = section(QStringLiteral("Visibility"));
    m_durationMode = new QComboBox;
    fillPicker<IslandDurationMode>(m_durationMode,
                                   {{IslandDurationMode::timed, QStringLiteral("Timed")},
                                    {IslandDurationMode::neverHide, QStringLiteral("Never hide")},
                                    {IslandDurationMode::hideWhenInactive, QStringLiteral("Hide when inactive")}});
    visibility->content()->addWidget(labelledPicker(QStringLiteral("Mode"), m_durationMode));
    // Labels and values pair by position: "10s" stands for 10.
    m_duration = new SegmentedPicker(
        {QStringLiteral("3s"), QStringLiteral("10s"), QStringLiteral("30s"), QStringLiteral("60s")}, {3, 10, 30, 60});
    // The row is kept so refreshFromSettings can hide it outside timed mode.
    m_durationRow = labelledPicker(QStringLiteral("Duration"), m_duration);
    visibility->content()->addWidget(m_durationRow);
    m_pinnedKeepsVisible = new QCheckBox(QStringLiteral("Pinned keeps island visible"));
    visibility->content()->addWidget(m_pinnedKeepsVisible, 0, Qt::AlignLeft);

    // Layout
    SettingsSection* layout = section(QStringLiteral("Layout"));
    m_islandSize = new QComboBox;
    fillPicker<IslandSize>(m_islandSize, {{IslandSize::extraSmall, QStringLiteral("Extra Small (Default)")},
                                          {IslandSize::small, QStringLiteral("Small")},
                                          {IslandSize::medium, QStringLiteral("Medium")},
                                          {IslandSize::large, QStringLiteral("Large")},
                                          {IslandSize::xLarge, QStringLiteral("X-Large")}});
    layout->content()->addWidget(labelledPicker(QStringLiteral("Island size"), m_islandSize));
    layout->content()->addWidget(caption(QStringLiteral("Square island style. Default anchor is bottom-right."), 11));

    // Screenshot UX
    SettingsSection* screenshotUX = section(QStringLiteral("Screenshot UX"));
    m_floatingThumbnail = new QCheckBox(QStringLiteral("Disable Floating Thumbnail"));
    screenshotUX->content()->addWidget(m_floatingThumbnail, 0, Qt::AlignLeft);
    // Hidden until a floating-thumbnail change is being written.
    m_applyingRow = new QWidget;
    auto* applying = new QHBoxLayout(m_applyingRow);
    applying->setContentsMargins(0, 0, 0, 0);
    applying->setSpacing(8);
    applying->addWidget(new ActivityIndicator);
    applying->addWidget(caption(QStringLiteral("Applying..."), 11));
    applying->addStretch(1);
    m_applyingRow->hide();
    screenshotUX->content()->addWidget(m_applyingRow);
    QLabel* reapplies =
        caption(m_appName
                    + QStringLiteral(" re-applies this each time it opens. It has no effect on this desktop, "
                                     "which shows no floating thumbnail."),
                11);
    reapplies->setWordWrap(true);
    // Wraps onto as many lines as it needs; its height is never compressed.
    const int captionWidth = width - 2 * 14 - 2 * 10 - 12;
    reapplies->setFixedWidth(captionWidth);
    // Sets the minimum height to the text's wrapped height at that width, so the layout cannot
    // squeeze it.
    reapplies->setMinimumHeight(reapplies->heightForWidth(captionWidth));
    screenshotUX->content()->addWidget(reapplies);

    // Screenshot Folder
    SettingsSection* folder = section(QStringLiteral("Screenshot Folder"));
    m_locationMode = new QComboBox;
    fillPicker<ScreenshotLocationMode>(m_locationMode, {{ScreenshotLocationMode::automatic, QStringLiteral("Auto")},
                                                        {ScreenshotLocationMode::manual, QStringLiteral("Manual")}});
    folder->content()->addWidget(labelledPicker(QStringLiteral("Location Mode"), m_locationMode));
    // Shown only in manual mode; refreshFromSettings sets its visibility.
    m_chooseManualFolder = new QPushButton(QStringLiteral("Choose Manual Folder"));
    auto* refreshLocation = new QPushButton(QStringLiteral("Refresh Location"));
    folder->content()->addWidget(m_chooseManualFolder, 0, Qt::AlignLeft);
    folder->content()->addWidget(refreshLocation, 0, Qt::AlignLeft);
    m_currentFolder = new TwoLineLabel;
    m_currentFolder->setFont(pixelFont(10));
    // Wrapped at the width it is shown at, so the section makes room for both lines.
    m_currentFolder->setFixedWidth(captionWidth);
    folder->content()->addWidget(m_currentFolder);

    // Updates
    SettingsSection* updates = section(QStringLiteral("Updates"));
    auto* checkForUpdates = new QPushButton(QStringLiteral("Check for Updates"));
    updates->content()->addWidget(checkForUpdates, 0, Qt::AlignLeft);

    // App
    SettingsSection* app = section(QStringLiteral("App"));
    auto* restartOnboarding = new QPushButton(QStringLiteral("Restart Onboarding"));
    auto* quit = new QPushButton(QStringLiteral("Quit ") + m_appName);
    app->content()->addWidget(restartOnboarding, 0, Qt::AlignLeft);
    app->content()->addWidget(quit, 0, Qt::AlignLeft);

    // Sections go onto the page in the order section() created them, left aligned, with a stretch
    // below so they stay at the top.
    for (SettingsSection* box : std::as_const(m_sections))
        stack->addWidget(box, 0, Qt::AlignLeft);
    stack->addStretch(1);

    for (QPushButton* button : {m_chooseManualFolder, refreshLocation, checkForUpdates, restartOnboarding, quit}) {
        button->setAutoDefault(false);
        button->setCursor(Qt::PointingHandCursor);
        // Each button gets a keyboard ring with the style's 3-pixel corners.
        FocusRing::attachToStandardControl(button, standardControlRadius);
    }
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_islandEnabled, m_launchAtLogin, m_pinnedKeepsVisible, m_floatingThumbnail,
                                         m_durationMode, m_islandSize, m_locationMode})
        FocusRing::attachToStandardControl(control, standardControlRadius);
    // These four buttons only forward to the popover's own signals, for the owner to act on.
    connect(refreshLocation, &QPushButton::clicked, this, &SettingsPopoverView::refreshLocationRequested);
    connect(checkForUpdates, &QPushButton::clicked, this, &SettingsPopoverView::updateCheckRequested);
    connect(restartOnboarding, &QPushButton::clicked, this, &SettingsPopoverView::onboardingRequested);
    connect(quit, &QPushButton::clicked, this, &SettingsPopoverView::quitRequested);
    connect(m_chooseManualFolder, &QPushButton::clicked, this, [this] {
        m_settings.chooseManualFolder();
        // The dialog took the keyboard, and the popover closed when it did: the popover comes back
        // with the keyboard on the button, its folder line naming the folder now watched.
        emit folderChoiceEnded();
        m_chooseManualFolder->setFocus(Qt::OtherFocusReason);
    });
    // The worker's result is the flag read back from the defaults after writing. It replaces the
    // requested state, and the refresh re-enables the switch.
    connect(&m_floatingThumbnailChange, &QFutureWatcher<bool>::finished, this, [this] {
        m_applyingFloatingThumbnailChange = false;
        m_disableFloatingThumbnailRequested = m_floatingThumbnailChange.result();
        refreshFromSettings();
    });

    // Installed after every control exists, because it covers only the widgets present at the
    // call.
    PageWheelScrolling::install(m_scroll);
    bindSettings();
    applyPalette();
    // Fills every control from the current settings, after the palette is in place.
    refreshFromSettings();
}

SettingsSection* SettingsPopoverView::section(const QString& title)
{
    auto* box = new SettingsSection(title);
    // Recorded so the constructor can stack the sections and applyPalette can recolour them.
    m_sections.append(box);
    return box;
}

QWidget* SettingsPopoverView::labelledPicker(const QString& label, QWidget* picker)
{
    // A row holding the label, the picker and a stretch that keeps both at the left.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* name = new QLabel(label);
    // The label's buddy is the picker, and the picker takes the label as its accessible name,
    // which control() also searches.
    name->setBuddy(picker);
    picker->setAccessibleName(label);
    layout->addWidget(name);
    layout->addWidget(picker);
    layout->addStretch(1);
    return row;
}

QLabel* SettingsPopoverView::caption(const QString& text, int pixelSize)
{
    auto* label = new QLabel(text);
    label->setFont(pixelFont(pixelSize));
    // "Applying..." is read without its dots.
    if (const QString spoken = AccessibleText::spoken(text); spoken != text)
        label->setAccessibleName(spoken);
    // Collected so applyPalette can give every caption the secondary text colour.
    m_captions.append(label);
    return label;
}

// Finds a control by what it is called: a button's text first, then any widget's accessible name,
// then a prefix of the stepper's label such as "Max history". Returns nullptr when nothing
// matches. Searches all descendants, so the first match in child order wins.
QWidget* SettingsPopoverView::control(const QString& label) const
{
    for (QAbstractButton* button : findChildren<QAbstractButton*>())
        if (button->text() == label)
            return button;
    for (QWidget* widget : findChildren<QWidget*>())
        if (widget->accessibleName() == label)
            return widget;
    if (m_maxHistory->labelText().startsWith(label))
        return m_maxHistory;
    return nullptr;
}

QString SettingsPopoverView::currentFolderText() const { return m_currentFolder->text(); }

void SettingsPopoverView::setDarkAppearance(bool dark, bool increaseContrast)
{
    // Nothing is rebuilt when neither flag has changed.
    if (dark == m_palette.dark && increaseContrast == m_palette.increaseContrast)
        return;
    m_palette = StatusBarPalette::forAppearance(dark, increaseContrast);
    applyPalette();
}

void SettingsPopoverView::applyPalette()
{
    setPalette(m_palette.widgetPalette());
    // A slim scroll indicator over a transparent page, so the popover's rounded panel shows. The style
    // sheet sits on the scroll bar alone: widgets under a style sheet stop inheriting their parent's
    // palette, and the controls must follow the light or dark one set here.
    const QColor handle = m_palette.primaryAt(0.28);
    m_scroll->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { width: 10px; background: transparent; margin: 8px 2px 8px 0; }"
                       "QScrollBar::handle:vertical { background: %1; border-radius: 4px; min-height: 36px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
            .arg(handle.name(QColor::HexArgb)));
    for (SettingsSection* box : std::as_const(m_sections))
        box->setPalette(m_palette);
    QPalette secondary = m_palette.widgetPalette();
    // The secondary palette differs from the main one only in its text colour.
    secondary.setColor(QPalette::WindowText, m_palette.secondary);
    for (QLabel* label : std::as_const(m_captions))
        label->setPalette(secondary);
    m_currentFolder->setPalette(secondary);
}

void SettingsPopoverView::bindSettings()
{
    // Controls write the settings object at once; its own change handling persists each change.
    connect(m_islandEnabled, &QCheckBox::toggled, this, [this](bool on) { m_settings.setIslandEnabled(on); });
    connect(m_launchAtLogin, &QCheckBox::toggled, this, [this](bool on) { m_settings.setLaunchAtLogin(on); });
    connect(m_maxHistory, &StepperControl::valueChanged, this,
            [this](qint64 value) { m_settings.setMaxHistory(value); });
    // Reads the enum back from the chosen item's data, not from its index.
    connect(m_durationMode, &QComboBox::currentIndexChanged, this,
            [this] { m_settings.setIslandDurationMode(IslandDurationMode(m_durationMode->currentData().toInt())); });
    connect(m_duration, &SegmentedPicker::valueChosen, this,
            [this](double seconds) { m_settings.setIslandDurationSeconds(seconds); });
    connect(m_pinnedKeepsVisible, &QCheckBox::toggled, this, [this](bool on) { m_settings.setPinnedKeepsVisible(on); });
    connect(m_islandSize, &QComboBox::currentIndexChanged, this,
            [this] { m_settings.setIslandSize(IslandSize(m_islandSize->currentData().toInt())); });
    connect(m_locationMode, &QComboBox::currentIndexChanged, this, [this] {
        m_settings.setDetectLocationMode(ScreenshotLocationMode(m_locationMode->currentData().toInt()));
    });
    // Goes through setFloatingThumbnail rather than the settings object, because that preference
    // is written to the defaults on a worker.
    connect(m_floatingThumbnail, &QCheckBox::toggled, this, [this](bool on) { setFloatingThumbnail(on); });

    // Any change of the settings object redraws the view once its value is in place.
    connect(&m_settings, &AppSettings::objectWillChange, this, &SettingsPopoverView::scheduleRefresh);
}

// Coalesces changes: however many arrive before the event loop runs, one refresh follows. Because
// it is queued, it runs after the announced change has been stored.
void SettingsPopoverView::scheduleRefresh()
{
    if (m_refreshScheduled)
        return;
    m_refreshScheduled = true;
    QPointer<SettingsPopoverView> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            // Skips the refresh if the view was destroyed in the meantime.
            if (!self)
                return;
            // Cleared before refreshing, so a change made during the refresh can schedule another.
            self->m_refreshScheduled = false;
            self->refreshFromSettings();
        },
        Qt::QueuedConnection);
}

void SettingsPopoverView::refreshFromSettings()
{
    setChecked(m_islandEnabled, m_settings.islandEnabled());
    setChecked(m_launchAtLogin, m_settings.launchAtLogin());
    m_maxHistory->setValue(m_settings.maxHistory());
    selectInPicker(m_durationMode, m_settings.islandDurationMode());
    // The duration picker matters only in timed mode.
    m_durationRow->setVisible(m_settings.islandDurationMode() == IslandDurationMode::timed);
    m_duration->setValue(m_settings.islandDurationSeconds());
    setChecked(m_pinnedKeepsVisible, m_settings.pinnedKeepsVisible());
    selectInPicker(m_islandSize, m_settings.islandSize());
    selectInPicker(m_locationMode, m_settings.detectLocationMode());
    m_chooseManualFolder->setVisible(m_settings.detectLocationMode() == ScreenshotLocationMode::manual);
    // Without a resolver the line reads just "Current: ".
    m_currentFolder->setText(QStringLiteral("Current: ") + (m_resolveFolder ? m_resolveFolder() : QString()));

    // Shows the requested state rather than a settings value, and stays disabled while a write is
    // in flight.
    setChecked(m_floatingThumbnail, m_disableFloatingThumbnailRequested);
    m_floatingThumbnail->setEnabled(!m_applyingFloatingThumbnailChange);
    m_applyingRow->setVisible(m_applyingFloatingThumbnailChange);
}

void SettingsPopoverView::setFloatingThumbnail(bool disabled)
{
    // A second toggle during a write is ignored.
    if (m_applyingFloatingThumbnailChange)
        return;
    // The switch shows the old wish until the change has been written.
    m_applyingFloatingThumbnailChange = true;
    // m_disableFloatingThumbnailRequested still holds the old wish, so this resets the box to it
    // with signals blocked, disables it and shows the Applying row.
    refreshFromSettings();
    // The worker gets its own UserDefaults object captured by value, not a reference to the
    // member.
    UserDefaults defaults = m_appDefaults;
    m_floatingThumbnailChange.setFuture(QtConcurrent::run([defaults, disabled]() mutable {
        ScreenshotThumbnailPreference::setDisableFloatingThumbnailRequested(disabled, defaults, true);
        // Returns what the defaults hold after writing, which the finished handler then shows.
        return SettingsTable::disableFloatingThumbnailRequested.isSet(defaults);
    }));
}

bool SettingsPopoverView::eventFilter(QObject* watched, QEvent* event)
{
    // The scroll area fits the page to its new size only when told so itself: a text that wraps
    // onto another line (the current folder) would otherwise stay squeezed into the old height.
    if (watched == m_scroll->widget() && event->type() == QEvent::LayoutRequest)
        QCoreApplication::postEvent(m_scroll, new QEvent(QEvent::LayoutRequest));
    // Never consumes the event; the page still handles its own layout request.
    return QWidget::eventFilter(watched, event);
}

void SettingsPopoverView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each opening shows the stored wish, which the onboarding or an earlier run may have changed.
    if (!m_applyingFloatingThumbnailChange)
        m_disableFloatingThumbnailRequested = SettingsTable::disableFloatingThumbnailRequested.isSet(m_appDefaults);
    // Refreshes even during a write, so the disabled box and the Applying row stay shown.
    refreshFromSettings();
}
