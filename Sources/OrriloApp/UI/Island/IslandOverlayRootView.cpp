#include "UI/Island/IslandOverlayRootView.h"

#include "Models/AppSettings.h"
#include "OrriloPlatform/Windows/FloatingPanel.h"
#include "Services/DragDropProvider.h"
#include "Services/ScreenshotStore.h"
#include "UI/Common/AccessibleControl.h"
#include "UI/Common/AppTooltipHost.h"
#include "UI/Common/SpokenNotice.h"
#include "UI/Island/FileNameDisplay.h"
#include "UI/Island/Glass/GlassEdgeOverlay.h"
#include "UI/Island/Glass/GlassSurfaceModifier.h"
#include "UI/Island/IslandContainerEffect.h"
#include "UI/Island/IslandItemDrag.h"
#include "UI/Island/IslandOverlayPresentationState.h"
#include "UI/Island/IslandRootLayout.h"
#include "UI/Island/MetaRow/MetaRow.h"
#include "UI/Island/Preview/EmptyStateDetails.h"
#include "UI/Island/Preview/MainPreview.h"
#include "UI/Island/Strip/ThumbnailStrip.h"
#include "UI/Island/Toolbar/ToolbarRow.h"

#include <QPainter>
#include <QTimer>

namespace {

constexpr double dragOutSeconds = 0.12;
constexpr double entranceSeconds = 0.12;
constexpr double themeSeconds = 0.16;

double darknessOf(IslandAppearanceStyle style) { return style == IslandAppearanceStyle::dark ? 1.0 : 0.0; }

} // namespace

IslandOverlayRootView::IslandOverlayRootView(ScreenshotStore& store, AppSettings& settings,
                                             IslandOverlayPresentationState& presentationState, QWidget* parent)
    : QWidget(parent), m_store(store), m_settings(settings), m_presentationState(presentationState),
      m_islandSize(settings.islandSize())
{
    setAttribute(Qt::WA_TranslucentBackground);
    // It holds the island's keyboard, which its arrow keys move along the screenshots.
    AccessibleControl::attach(this, QAccessible::Grouping)->setName(QStringLiteral("Island"));
    m_themeTo =
        IslandThemeTokens::forAppearance(presentationState.appearanceStyle(), presentationState.increaseContrast());
    m_themeFrom = m_themeTo;
    m_darkness.setValue(darknessOf(presentationState.appearanceStyle()));

    m_itemDrag = new IslandItemDrag(
        store, [this](bool dragging) { emit itemDragStateChanged(dragging); },
        [](const QList<ScreenshotItem>& items, std::function<void()> onEnded) {
            return DragDropProvider::beginDraggingSession(items, std::move(onEnded));
        },
        {}, this);
    connect(m_itemDrag, &IslandItemDrag::isExportDraggingChanged, this, [this] {
        animateContainer(AnimationTiming::easeInOut(dragOutSeconds));
        refresh();
    });

    // The preview first: its card's growth and shadow lie under the rows around it.
    MainPreview::Callbacks previewCallbacks;
    previewCallbacks.onOpenQuickLook = [this](const ScreenshotItem& item) { emit quickLookRequested(item); };
    previewCallbacks.onOpenEditor = [this](const ScreenshotItem& item) { emit editorRequested(item); };
    previewCallbacks.onStartItemDrag = [this](const ScreenshotItem& item) { return beginItemDrag(item); };
    previewCallbacks.onHoldStateChanged = [this](bool holding) {
        if (holding == m_isPreviewHolding)
            return;
        m_isPreviewHolding = holding;
        applyContainerLook();
    };
    previewCallbacks.onRequestFolderAccess = [this] { emit folderAccessRequested(); };
    m_preview = new MainPreview(std::move(previewCallbacks), this);
    connect(m_preview, &MainPreview::pictureLoaded, this, &IslandOverlayRootView::previewImageLoaded);

    ToolbarRow::Actions toolbarActions;
    toolbarActions.onCopy = [this] { m_store.copySelection(); };
    toolbarActions.onShare = [this] { m_store.shareSelection(); };
    toolbarActions.onViewInFolder = [this] { m_store.revealSelectionInFinder(); };
    toolbarActions.onEdit = [this] {
        if (const auto selected = m_store.selectedItem())
            emit editorRequested(*selected);
    };
    toolbarActions.onTrash = [this] { m_store.moveSelectedToTrash(); };
    toolbarActions.onClose = [this] { emit closeRequested(); };
    toolbarActions.onWindowDrag = [this](QSizeF translation, bool ended) { emit windowDragged(translation, ended); };
    m_toolbarRow = new ToolbarRow(std::move(toolbarActions), this);
    m_metaRow = new MetaRow(
        [this](const ScreenshotItem& item, const QString& name) { return m_store.rename(item, name); }, this);
    connect(m_metaRow, &MetaRow::renamingChanged, this, &IslandOverlayRootView::renamingChanged);
    ThumbnailStrip::Callbacks stripCallbacks;
    stripCallbacks.onSelect = [this](const ScreenshotItem& item, Qt::KeyboardModifiers modifiers) {
        m_store.select(item, modifiers);
    };
    stripCallbacks.onStartItemDrag = [this](const ScreenshotItem& item) { return beginItemDrag(item); };
    // The library's decoded thumbnail. The file is never decoded here: a large picture or a
    // document page could hold the whole interface up; the well stays empty until the thumbnail
    // is in. The library decodes only what the strip shows and is about to show.
    stripCallbacks.thumbnail = [this](const ScreenshotItem& item) { return m_store.thumbnails().thumbnail(item.id); };
    stripCallbacks.picturesWanted = [this](const QList<QUuid>& shown, const QList<QUuid>& ahead) {
        m_store.thumbnails().setWanted(shown, ahead);
    };
    m_thumbnailStrip = new ThumbnailStrip(std::move(stripCallbacks), this);
    m_emptyStateDetails = new EmptyStateDetails(this);
    m_notice = new SpokenNotice(this);
    // The island may be made for the show of a screenshot that just came: it says it as it shows.
    m_noticedArrival = m_store.newestArrivalID();
    m_arrival = m_noticedArrival;
    connect(&m_store, &ScreenshotStore::movedToTrash, this, [this](const QList<ScreenshotItem>& items) {
        for (const ScreenshotItem& item : items)
            m_trashedPaths.insert(item.fileURL);
        m_notice->say(items.size() == 1
                          ? QStringLiteral("Moved to the Trash: ") + FileNameDisplay::fileName(items.first().fileURL)
                          : QStringLiteral("%1 screenshots moved to the Trash").arg(items.size()));
    });
    m_edge = new GlassEdgeOverlay(this);
    // Outermost, so every tooltip of the island is drawn inside it, above everything else.
    m_tooltipHost = AppTooltipHost::install(this);

    m_containerEffect = new IslandContainerEffect(this);
    m_containerEffect->setEnabled(false);
    setGraphicsEffect(m_containerEffect);
    for (AnimatedValue* value : {&m_containerOpacity, &m_containerScale})
        connect(value, &AnimatedValue::valueChanged, this,
                [this] { m_containerEffect->setLook(m_containerOpacity.value(), m_containerScale.value()); });
    for (AnimatedValue* value : {&m_themeProgress, &m_darkness})
        connect(value, &AnimatedValue::valueChanged, this, [this] { refresh(); });

    auto refreshNow = [this] { refresh(); };
    // Once per change of the library, however many items it brought.
    connect(&m_store, &ScreenshotStore::changed, this, [this] {
        noteArrival();
        refresh();
        sayArrival();
    });
    connect(&m_store, &ScreenshotStore::thumbnailChanged, this, [this](const QUuid& id) {
        // The preview shows the selected item's thumbnail until its sharper picture is read; any
        // other thumbnail only fills its cell of the strip.
        if (id == m_store.selectedItemID())
            refresh();
        m_thumbnailStrip->pictureChanged(id);
    });
    connect(&m_presentationState, &IslandOverlayPresentationState::appearanceStyleChanged, this,
            [this] { themeChanged(); });
    connect(&m_presentationState, &IslandOverlayPresentationState::increaseContrastChanged, this,
            [this] { themeChanged(); });
    connect(&m_presentationState, &IslandOverlayPresentationState::renameRequestTokenChanged, this, refreshNow);
    // The countdown ticks many times a second: only the close control follows it.
    auto countdown = [this] {
        m_toolbarRow->setDismissProgress(m_presentationState.dismissProgress(),
                                         m_presentationState.showDismissProgress());
    };
    connect(&m_presentationState, &IslandOverlayPresentationState::dismissProgressChanged, this, countdown);
    connect(&m_presentationState, &IslandOverlayPresentationState::showDismissProgressChanged, this, countdown);
    connect(&m_presentationState, &IslandOverlayPresentationState::screenshotFolderReadableChanged, this, refreshNow);
    connect(&m_presentationState, &IslandOverlayPresentationState::screenshotFolderPathChanged, this, refreshNow);
    // The settings announce a new size before they hold it.
    connect(&m_settings, &AppSettings::islandSizeChanged, this, [this](IslandSize size) {
        m_islandSize = size;
        refresh();
    });
    refresh();
    applyContainerLook();
}

IslandOverlayRootView::~IslandOverlayRootView() = default;

IslandLayoutMetrics IslandOverlayRootView::metrics() const { return IslandLayoutMetrics::forSize(m_islandSize); }

IslandThemeTokens IslandOverlayRootView::tokens() const
{
    return IslandThemeTokens::blended(m_themeFrom, m_themeTo, m_themeProgress.value());
}

bool IslandOverlayRootView::requiresFolderAccess() const
{
    return m_store.items().isEmpty() && !m_presentationState.screenshotFolderReadable();
}

bool IslandOverlayRootView::isExportDragging() const { return m_itemDrag->isExportDragging(); }

double IslandOverlayRootView::containerOpacity() const
{
    const auto selected = m_store.selectedItem();
    return IslandContainerLook::opacity(selected && selected->isPinned, isExportDragging(), m_isPreviewHolding);
}

double IslandOverlayRootView::containerScale() const
{
    return IslandContainerLook::scale(isExportDragging(), m_hasAppeared);
}

bool IslandOverlayRootView::beginItemDrag(const ScreenshotItem& item) { return m_itemDrag->beginItemDrag(item); }

void IslandOverlayRootView::setTranslucent(bool translucent)
{
    if (translucent == m_isTranslucent)
        return;
    m_isTranslucent = translucent;
    m_containerEffect->setEnabled(translucent);
    refresh();
}

void IslandOverlayRootView::themeChanged()
{
    // The new palette fades in from the one on screen.
    m_themeFrom = tokens();
    m_themeTo =
        IslandThemeTokens::forAppearance(m_presentationState.appearanceStyle(), m_presentationState.increaseContrast());
    m_themeProgress.setValue(0);
    m_themeProgress.animateTo(1, AnimationTiming::easeOut(themeSeconds));
    m_darkness.animateTo(darknessOf(m_presentationState.appearanceStyle()), AnimationTiming::easeOut(themeSeconds));
}

void IslandOverlayRootView::applyContainerLook() { animateContainer(AnimationTiming::immediate()); }

void IslandOverlayRootView::animateContainer(const AnimationTiming& timing)
{
    m_containerOpacity.animateTo(containerOpacity() * (m_hasAppeared ? 1 : 0), timing);
    m_containerScale.animateTo(containerScale(), timing);
}

void IslandOverlayRootView::refresh()
{
    const IslandSize size = m_islandSize;
    const int side = int(panelSide(size));
    if (this->size() != QSize(side, side))
        setFixedSize(side, side);
    const IslandLayoutMetrics metrics = IslandLayoutMetrics::forSize(size);
    const IslandThemeTokens tokens = this->tokens();
    const std::optional<ScreenshotItem> selected = m_store.selectedItem();
    const IslandRootLayout layout = IslandRootLayout::compute(metrics, side, selected.has_value());
    const bool dragging = isExportDragging();

    m_toolbarRow->setGeometry(layout.toolbarRow.toAlignedRect());
    m_toolbarRow->setMetrics(metrics);
    m_toolbarRow->setTokens(tokens);
    m_toolbarRow->setSelectedItem(selected);
    m_toolbarRow->setDismissProgress(m_presentationState.dismissProgress(), m_presentationState.showDismissProgress());

    MainPreview::Inputs preview;
    preview.selectedItem = selected;
    preview.thumbnail = selected ? m_store.thumbnails().thumbnail(selected->id) : std::nullopt;
    preview.isDraggingOut = dragging;
    preview.requiresFolderAccess = requiresFolderAccess();
    preview.folderPath = m_presentationState.screenshotFolderPath();
    preview.tokens = tokens;
    preview.metrics = metrics;
    preview.darkness = m_darkness.value();
    const qreal overhang = MainPreview::overhang;
    m_preview->setGeometry(layout.preview.adjusted(-overhang, -overhang, overhang, overhang).toAlignedRect());
    m_preview->setInputs(preview);

    const bool hasItem = selected.has_value();
    m_metaRow->setVisible(hasItem);
    m_thumbnailStrip->setVisible(hasItem);
    m_emptyStateDetails->setVisible(!hasItem);
    if (hasItem) {
        m_metaRow->setGeometry(layout.metaRow.toAlignedRect());
        m_thumbnailStrip->setGeometry(layout.thumbnailStrip.toAlignedRect());
    } else {
        // A hint longer than its space may run on into the spare height below it, as text is not cut.
        QRectF details = layout.emptyStateDetails;
        details.setBottom(std::max(details.bottom(), qreal(side - 2)));
        m_emptyStateDetails->setGeometry(details.toAlignedRect());
    }
    m_metaRow->setInputs(
        {selected, int(m_store.selectedItems().size()), m_presentationState.renameRequestToken(), tokens, metrics});
    m_emptyStateDetails->setLook(tokens, metrics);
    m_thumbnailStrip->setMetrics(metrics);
    m_thumbnailStrip->setTokens(tokens);
    // The selection first: when the list changes with it (a new screenshot, a deletion), the list's
    // change puts the selection in view at once rather than scrolling there.
    m_thumbnailStrip->setSelectedItemIDs(m_store.selectedItemIDs());
    m_thumbnailStrip->setSelectedItemID(m_store.selectedItemID());
    m_thumbnailStrip->setItems(m_store.items());
    m_thumbnailStrip->setDraggingOut(dragging);

    m_edge->setGeometry(rect());
    m_edge->setSurface(GlassSurfaceModifier(metrics.cornerRadius, tokens), m_isTranslucent);
    applyContainerLook();
    update();
}

void IslandOverlayRootView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    GlassSurfaceModifier(metrics().cornerRadius, tokens())
        .paintBackground(painter, QRectF(rect()), m_darkness.value(), m_isTranslucent);
}

void IslandOverlayRootView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // After the island itself has been named: the screenshot the keys act on.
    QTimer::singleShot(0, m_thumbnailStrip, [this] { AccessibleControl::of(m_thumbnailStrip)->announceCurrentItem(); });
}

void IslandOverlayRootView::noteArrival()
{
    // A screenshot came into the library, selected: the one the island's keys now act on.
    if (m_store.newestArrivalID() == m_noticedArrival)
        return;
    m_noticedArrival = m_store.newestArrivalID();
    m_arrival = m_noticedArrival;
}

void IslandOverlayRootView::sayArrival()
{
    // Said as the island shows it; a screenshot no longer selected by then (a newer one came, or the
    // user moved on) is not said at all.
    if (!m_arrival || !isVisible())
        return;
    const std::optional<QUuid> arrival = std::exchange(m_arrival, std::nullopt);
    const std::optional<ScreenshotItem> selected = m_store.selectedItem();
    if (!selected || selected->id != *arrival)
        return;
    const QString name = FileNameDisplay::fileName(selected->fileURL);
    // A screenshot brought back from the Trash (by undo) comes back as a new item of the same file.
    m_notice->say(m_trashedPaths.remove(selected->fileURL) ? QStringLiteral("Back from the Trash: ") + name
                                                           : QStringLiteral("New screenshot: ") + name);
}

void IslandOverlayRootView::showEvent(QShowEvent* event)
{
    setTranslucent(FloatingPanel::isCompositing());
    QWidget::showEvent(event);
    sayArrival();
    if (!m_hasAppeared) {
        m_hasAppeared = true;
        animateContainer(AnimationTiming::curve(0.22, 1, 0.36, 1, entranceSeconds));
    }
}

void IslandOverlayRootView::enterEvent(QEnterEvent*) { emit hoverChanged(true); }

void IslandOverlayRootView::leaveEvent(QEvent*) { emit hoverChanged(false); }
