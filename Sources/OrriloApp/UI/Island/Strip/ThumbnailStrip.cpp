/*
 * Draws and drives a row of screenshot cells that scrolls sideways. setItems rebuilds the
 * id-to-index map and drops the cells of items that left. Each paint first runs syncCells, so
 * cells exist only for the visible range plus overscanCells on each side, then draws them into an
 * offscreen layer whose ends are faded. Scrolling is one offset clamped to 0..maximumScrollOffset,
 * set at once or eased by m_scrollAnimation towards selectedThumbnailOffset, which is read again
 * on every frame. Press, move and release share the pressed id and the drag flag, and selection
 * and drags leave only through the callbacks.
 */
#include "UI/Island/Strip/ThumbnailStrip.h"

#include "Editor/Geometry/ContinuousRoundedRect.h"
#include "UI/Common/AccessibleControl.h"
#include "UI/Common/AnimationCurve.h"
#include "UI/Common/DropShadow.h"
#include "UI/Island/Controls/PointerCursorModifier.h"
#include "UI/Island/FileNameDisplay.h"

#include <QApplication>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Blur of the shared cell shadow. sharedShadow pads its image by twice this, rounded up, on every
// side, so 10 gives a 20-point margin.
constexpr double shadowBlurRadius = 10;

} // namespace

ThumbnailStrip::ThumbnailStrip(Callbacks callbacks, QWidget* parent)
    : QWidget(parent), m_callbacks(std::move(callbacks))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The row starts out taking no pointer because the list is empty; setItems switches this with
    // m_items.isEmpty().
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // These are defaults until setTokens and setMetrics arrive; the cell geometry and the fixed
    // height follow the metrics.
    m_tokens = IslandThemeTokens::forAppearance(IslandAppearanceStyle::light, false);
    m_metrics = IslandLayoutMetrics::forSize(IslandSize::extraSmall);
    m_geometry = ThumbnailCell::Geometry::forMetrics(m_metrics);
    setFixedHeight(int(std::lround(m_metrics.trayHeight)));
    m_pointerCursor = new PointerCursorModifier(this);
    describeItems();

    m_scrollAnimation.setDuration(scrollMilliseconds);
    m_scrollAnimation.setEasingCurve(AnimationCurve::easeInOut());
    // The animation runs from where the row was towards where the selection is now: a list that
    // changes under it (a thumbnail arrives, more screenshots come) moves its end along.
    m_scrollAnimation.setStartValue(0.0);
    m_scrollAnimation.setEndValue(1.0);
    // Each frame reads the target again, so the eased value from 0 to 1 runs from m_scrollStart to
    // wherever the selection is now. For example, start 0, target 300 and value 0.5 give 150,
    // clamped to the current maximum. If the selection has left the list, the scroll stops where
    // it is.
    connect(&m_scrollAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const std::optional<double> target = selectedThumbnailOffset();
        if (!target) {
            m_scrollAnimation.stop();
            return;
        }
        m_scrollOffset =
            std::clamp(m_scrollStart + (*target - m_scrollStart) * value.toDouble(), 0.0, maximumScrollOffset());
        update();
    });
    // m_rowOpacity starts at 0, so the first non-empty setItems fades the row in from nothing.
    m_rowFade.setDuration(fadeMilliseconds);
    m_rowFade.setEasingCurve(AnimationCurve::easeInOut());
    connect(&m_rowFade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_rowOpacity = value.toDouble();
        update();
    });
}

ThumbnailStrip::~ThumbnailStrip() = default;

QSize ThumbnailStrip::sizeHint() const { return QSize(200, int(std::lround(m_metrics.trayHeight))); }

// Returns -1 for an id not in the current list; every lookup of an index by id goes through this
// map, which setItems rebuilds.
int ThumbnailStrip::indexOf(const QUuid& id) const { return m_indexByID.value(id, -1); }

void ThumbnailStrip::setItems(const QList<ScreenshotItem>& items)
{
    const bool wasEmpty = m_items.isEmpty();
    // The ids count as changed when the count differs or any position holds another id. A change
    // of state alone only clamps the scroll, while a changed list centres on the selection again.
    bool idsChanged = items.size() != m_items.size();
    for (qsizetype i = 0; !idsChanged && i < items.size(); ++i)
        idsChanged = items[i].id != m_items[i].id;
    m_items = items;
    m_indexByID.clear();
    m_indexByID.reserve(m_items.size());
    for (int i = 0; i < int(m_items.size()); ++i)
        m_indexByID.insert(m_items[i].id, i);

    // Cells whose item left go; the others take the item's new state (their picture changes only
    // through pictureChanged).
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        const int index = indexOf(it.key());
        if (index < 0) {
            it = m_cells.erase(it);
            continue;
        }
        (*it)->setItem(m_items[index]);
        ++it;
    }
    // Hover and press on an item that left are dropped, so no pointer state stays on an id that is
    // gone.
    if (m_hoveredItemID && indexOf(*m_hoveredItemID) < 0)
        setHoveredItem(std::nullopt);
    if (m_pressedItemID && indexOf(*m_pressedItemID) < 0)
        m_pressedItemID.reset();

    // An empty strip keeps its height but shows nothing and takes no pointer.
    setAttribute(Qt::WA_TransparentForMouseEvents, m_items.isEmpty());
    // The fade runs only on the switch between empty and non-empty, and starts from the current
    // opacity, so a fade reversed midway goes on from where it was.
    if (wasEmpty != m_items.isEmpty()) {
        m_rowFade.stop();
        m_rowFade.setStartValue(m_rowOpacity);
        m_rowFade.setEndValue(m_items.isEmpty() ? 0.0 : 1.0);
        m_rowFade.start();
    }
    if (idsChanged)
        scrollToSelectedThumbnail(false);
    else
        m_scrollOffset = std::clamp(m_scrollOffset, 0.0, maximumScrollOffset());
    AccessibleControl::of(this)->itemsChanged();
    update();
}

void ThumbnailStrip::pictureChanged(const QUuid& id)
{
    // Only a built cell fetches its picture again; a cell built later by cellFor gets the picture
    // from the callback then.
    const auto it = m_cells.constFind(id);
    if (it == m_cells.cend() || !m_callbacks.thumbnail)
        return;
    ThumbnailCell& cell = **it;
    cell.setImage(m_callbacks.thumbnail(cell.item()), m_geometry, cellScale());
    update();
}

void ThumbnailStrip::setSelectedItemID(const std::optional<QUuid>& selectedItemID)
{
    // The same primary selection does nothing, so repeated calls don't restart the scroll
    // animation.
    if (selectedItemID == m_selectedItemID)
        return;
    m_selectedItemID = selectedItemID;
    updateCellSelection();
    scrollToSelectedThumbnail(true);
}

void ThumbnailStrip::setSelectedItemIDs(const QSet<QUuid>& selectedItemIDs)
{
    // The set of selected items doesn't scroll the row; only the primary selection moves it.
    if (selectedItemIDs == m_selectedItemIDs)
        return;
    m_selectedItemIDs = selectedItemIDs;
    updateCellSelection();
}

void ThumbnailStrip::updateCellSelection()
{
    for (auto it = m_cells.begin(); it != m_cells.end(); ++it)
        (*it)->setSelection(m_selectedItemIDs.contains(it.key()), m_selectedItemID == it.key());
    AccessibleControl::of(this)->itemsChanged();
    update();
}

void ThumbnailStrip::describeItems()
{
    // To a screen reader the row is a list of the screenshots by file name; the primary selection
    // is the item the island's arrow keys are on.
    AccessibleControl* accessible = AccessibleControl::attach(this, QAccessible::List);
    accessible->setName(QStringLiteral("Screenshots"));
    AccessibleControl::Items items;
    items.list = [this] {
        QList<AccessibleControl::Item> list;
        list.reserve(m_items.size());
        for (int index = 0; index < int(m_items.size()); ++index) {
            const ScreenshotItem& item = m_items[index];
            // Each entry is keyed by the id's string, which press parses back. Its rect is at the
            // current scroll, so it may lie outside the widget.
            list.append({item.id.toString(), FileNameDisplay::fileName(item.fileURL), cellRect(index).toAlignedRect(),
                         m_selectedItemIDs.contains(item.id), m_selectedItemID == item.id});
        }
        return list;
    };
    // A press from assistive technology selects with no modifiers, as a plain click would; a key
    // that matches no item does nothing.
    items.press = [this](const QString& key) {
        const int index = indexOf(QUuid::fromString(key));
        if (index >= 0 && m_callbacks.onSelect)
            m_callbacks.onSelect(m_items[index], Qt::NoModifier);
    };
    // The island's keys are on the selection while its window has the keyboard and no field of it
    // takes the typing.
    items.holdsKeyboard = [this] {
        return window()->isActiveWindow() && !qobject_cast<QLineEdit*>(QApplication::focusWidget());
    };
    accessible->setItems(std::move(items));
}

void ThumbnailStrip::setDraggingOut(bool isDraggingOut)
{
    // All cells' hasStartedDrag flags are cleared only when a drag-out ends, so a later gesture
    // can start a drag again.
    const bool ended = m_isDraggingOut && !isDraggingOut;
    m_isDraggingOut = isDraggingOut;
    if (ended)
        for (const auto& cell : std::as_const(m_cells))
            cell->hasStartedDrag = false;
}

void ThumbnailStrip::setTokens(const IslandThemeTokens& tokens)
{
    if (tokens == m_tokens)
        return;
    m_tokens = tokens;
    // Only built cells take the tokens here; cells built later get m_tokens through cellFor.
    for (const auto& cell : std::as_const(m_cells))
        cell->setTokens(tokens);
    update();
}

void ThumbnailStrip::setMetrics(const IslandLayoutMetrics& metrics)
{
    if (metrics == m_metrics)
        return;
    m_metrics = metrics;
    m_geometry = ThumbnailCell::Geometry::forMetrics(metrics);
    setFixedHeight(int(std::lround(metrics.trayHeight)));
    // The pictures are made for one well size: the cells are built again as they are needed.
    m_cells.clear();
    // The pitch may have changed, so the row centres on the selection again without animation.
    scrollToSelectedThumbnail(false);
    update();
}

double ThumbnailStrip::maximumScrollOffset() const
{
    const int count = int(m_items.size());
    if (count == 0)
        return 0;
    // The content is both insets plus count cells and count - 1 gaps. For example, 5 cells 60 wide
    // with spacing 8 give 24 + 300 + 32 = 356, so a 300-wide strip can scroll 56; the result is 0
    // when everything fits.
    const double contentWidth = 2 * contentInset + count * m_geometry.cellWidth + (count - 1) * m_metrics.thumbSpacing;
    return std::max(0.0, contentWidth - width());
}

void ThumbnailStrip::setScrollOffset(double offset)
{
    m_scrollAnimation.stop();
    m_scrollOffset = std::clamp(offset, 0.0, maximumScrollOffset());
    update();
}

QRectF ThumbnailStrip::cellRect(int index) const
{
    // Cells sit one pitch apart from contentInset, shifted left by the scroll and centred
    // vertically.
    return QRectF(contentInset + index * pitch() - m_scrollOffset, (height() - m_geometry.cellHeight) / 2,
                  m_geometry.cellWidth, m_geometry.cellHeight);
}

int ThumbnailStrip::cellIndexAt(const QPointF& point) const
{
    if (m_items.isEmpty())
        return -1;
    // The point is mapped into content space and its pitch slot taken, and a point in the gap
    // after a cell is rejected. With pitch 68 and width 60, x = 130 falls in slot 1 at 62 into it,
    // which is in the gap, so the result is -1.
    const double x = point.x() + m_scrollOffset - contentInset;
    if (x < 0)
        return -1;
    const int index = int(std::floor(x / pitch()));
    if (index >= int(m_items.size()) || x - index * pitch() >= m_geometry.cellWidth)
        return -1;
    const QRectF rect = cellRect(index);
    // The bottom edge is excluded, like the right edge of the slot.
    return point.y() >= rect.top() && point.y() < rect.bottom() ? index : -1;
}

std::pair<int, int> ThumbnailStrip::visibleRange() const { return rangeAt(m_scrollOffset); }

std::pair<int, int> ThumbnailStrip::rangeAt(double offset) const
{
    const int count = int(m_items.size());
    // A strip with no width yet has no range, which makes syncCells drop every cell.
    if (count == 0 || width() <= 0)
        return {-1, -1};
    const double left = offset - contentInset;
    const double right = offset + width() - contentInset;
    // Floor on the left and ceil on the right count partly shown cells, clamped to valid indices.
    // With offset 0, width 300, inset 12 and pitch 68: left -12 gives 0, right 288 gives
    // ceil(4.24) = 5, so cells 0..5.
    const int first = std::clamp(int(std::floor(left / pitch())), 0, count - 1);
    const int last = std::clamp(int(std::ceil(right / pitch())), 0, count - 1);
    return {first, last};
}

const ThumbnailCell* ThumbnailStrip::cell(const QUuid& id) const
{
    const auto it = m_cells.constFind(id);
    return it == m_cells.cend() ? nullptr : it->get();
}

// Returns the existing cell, or else builds one for an id in the list with its picture and the
// current selection, hover and tokens; nullptr for an id not in the list. Cells built here for
// hover or a press are pruned by the next syncCells unless they are in range or pressed.
ThumbnailCell* ThumbnailStrip::cellFor(const QUuid& id)
{
    if (const auto it = m_cells.constFind(id); it != m_cells.cend())
        return it->get();
    const int index = indexOf(id);
    if (index < 0)
        return nullptr;
    const ScreenshotItem& item = m_items[index];
    auto cell = std::make_shared<ThumbnailCell>(
        this, item, m_callbacks.thumbnail ? m_callbacks.thumbnail(item) : std::nullopt, m_geometry, cellScale(),
        m_selectedItemIDs.contains(id), m_selectedItemID == id, m_hoveredItemID == id, m_tokens);
    m_cells.insert(id, cell);
    return cell.get();
}

void ThumbnailStrip::syncCells()
{
    const auto [first, last] = visibleRange();
    if (first < 0) {
        m_cells.clear();
        reportWantedPictures();
        return;
    }
    // The range grows by overscanCells on each side, clamped to the list.
    const int from = std::max(0, first - overscanCells);
    const int to = std::min(int(m_items.size()) - 1, last + overscanCells);
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        const int index = indexOf(it.key());
        // The cell under a press keeps the state of its gesture.
        const bool keep = (index >= from && index <= to) || it.key() == m_pressedItemID;
        it = keep ? std::next(it) : m_cells.erase(it);
    }
    // Every index in the range gets a cell, and only missing cells are built.
    for (int index = from; index <= to; ++index)
        cellFor(m_items[index].id);
    reportWantedPictures();
}

void ThumbnailStrip::reportWantedPictures()
{
    QList<QUuid> shown;
    QList<QUuid> ahead;
    const auto [first, last] = visibleRange();
    if (first >= 0) {
        const int count = int(m_items.size());
        QSet<int> listed;
        // Indices are clamped to the list, and any already listed are skipped, so each id appears
        // once, in the list and position that reached it first.
        const auto add = [&](int from, int to, QList<QUuid>& list) {
            for (int index = std::max(0, from); index <= std::min(count - 1, to); ++index) {
                if (listed.contains(index))
                    continue;
                listed.insert(index);
                list.append(m_items[index].id);
            }
        };
        // Where the row comes to rest: the running scroll's end. The cells it passes on a long way
        // flash by; those at its end are shown from the start.
        std::pair<int, int> rest(first, last);
        if (isScrolling())
            if (const std::optional<double> target = selectedThumbnailOffset())
                rest = rangeAt(*target);
        const auto [restFirst, restLast] = rest;
        // The cells on screen first, then those at the end of the scroll, then the cells built beyond.
        add(first, last, shown);
        add(restFirst, restLast, shown);
        add(first - overscanCells, last + overscanCells, shown);
        add(restFirst - overscanCells, restLast + overscanCells, shown);
        // A hidden strip keeps its cells' pictures for its next show, and reads nothing ahead.
        if (m_isShown) {
            // The ahead count is at least minimumAheadCells, or the width of the resting range.
            // Indices are taken one at a time, right then left, so nearer cells come first. A rest
            // at 3..7 with overscan 2 asks for 10 and 0, then 11 (index -1 is clamped away), and
            // so on.
            const int aheadCells = std::max(minimumAheadCells, restLast - restFirst + 1);
            for (int step = 1; step <= aheadCells; ++step) {
                add(restLast + overscanCells + step, restLast + overscanCells + step, ahead);
                add(restFirst - overscanCells - step, restFirst - overscanCells - step, ahead);
            }
        }
    }
    // The callback is called only when either list changed; its order matters because shown starts
    // with the cells on screen.
    if (shown == m_shownPictures && ahead == m_aheadPictures)
        return;
    m_shownPictures = shown;
    m_aheadPictures = ahead;
    if (m_callbacks.picturesWanted)
        m_callbacks.picturesWanted(shown, ahead);
}

std::optional<double> ThumbnailStrip::selectedThumbnailOffset() const
{
    if (!m_selectedItemID)
        return std::nullopt;
    const int index = indexOf(*m_selectedItemID);
    if (index < 0)
        return std::nullopt;
    // For example, index 4, pitch 68, cell width 60 and inset 12 give a centre of 12 + 272 + 30 =
    // 314. In a 300-wide strip that is offset 164, then clamped to the maximum.
    const double centre = contentInset + index * pitch() + m_geometry.cellWidth / 2;
    return std::clamp(centre - width() / 2.0, 0.0, maximumScrollOffset());
}

void ThumbnailStrip::scrollToSelectedThumbnail(bool animated)
{
    const std::optional<double> target = selectedThumbnailOffset();
    if (!target)
        return;
    // A hidden strip jumps, since no frames would show the animation; setScrollOffset also stops
    // any scroll that is running.
    if (!animated || !isVisible()) {
        setScrollOffset(*target);
        return;
    }
    m_scrollAnimation.stop();
    // The animation's value runs from 0 to 1; m_scrollStart is the offset it eases away from.
    m_scrollStart = m_scrollOffset;
    m_scrollAnimation.start();
    // The cells where it comes to rest are decoded from now on, not once they come into view.
    reportWantedPictures();
}

const QImage& ThumbnailStrip::sharedShadow(qreal scale)
{
    // One blurred shadow serves every cell and is rebuilt only when the geometry or the scale
    // changes. The cell sits m_shadowMargin inside it, and paint takes that margin to place it.
    if (m_shadow.isNull() || m_shadowGeometry != m_geometry || m_shadowScale != scale) {
        m_shadowGeometry = m_geometry;
        m_shadowScale = scale;
        m_shadowMargin = std::ceil(shadowBlurRadius * 2);
        const QSizeF size(m_geometry.cellWidth + 2 * m_shadowMargin, m_geometry.cellHeight + 2 * m_shadowMargin);
        m_shadow = QImage((size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        m_shadow.setDevicePixelRatio(scale);
        m_shadow.fill(Qt::transparent);
        QPainter painter(&m_shadow);
        const QRectF plate(m_shadowMargin, m_shadowMargin, m_geometry.cellWidth, m_geometry.cellHeight);
        DropShadow::paint(painter, ContinuousRoundedRect::path(plate, m_geometry.plateCornerRadius), Qt::black,
                          shadowBlurRadius, QPointF());
    }
    return m_shadow;
}

void ThumbnailStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The pictures are made for the pixels they are drawn on (a grab may draw at another scale).
    const qreal scale = painter.device()->devicePixelRatioF();
    if (scale != m_cellScale) {
        m_cellScale = scale;
        m_cells.clear();
    }
    // Cells are built and pruned, and pictures reported, on every paint; the update() calls
    // elsewhere drive it.
    syncCells();
    // A faded-out or empty row draws nothing, but syncCells has already run.
    if (m_rowOpacity <= 0.001 || m_items.isEmpty())
        return;
    // All cells go into one layer so the end fade is applied over them together, and the row
    // opacity once at the end.
    const QSize pixels = (QSizeF(size()) * scale).toSize();
    if (m_layer.size() != pixels)
        m_layer = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_layer.setDevicePixelRatio(scale);
    m_layer.fill(Qt::transparent);
    const QImage& shadow = sharedShadow(scale);
    {
        QPainter layer(&m_layer);
        layer.setRenderHint(QPainter::Antialiasing);
        layer.setRenderHint(QPainter::SmoothPixmapTransform);
        const auto [first, last] = visibleRange();
        for (int index = first; index <= last; ++index)
            if (const ThumbnailCell* visible = cell(m_items[index].id))
                visible->paint(layer, cellRect(index), m_geometry, shadow, m_shadowMargin, m_plates);
        // The two ends fade out over 6 % of the width each.
        QLinearGradient fade(QPointF(0, 0), QPointF(width(), 0));
        fade.setColorAt(0, Qt::transparent);
        fade.setColorAt(fadeFraction, Qt::black);
        fade.setColorAt(1 - fadeFraction, Qt::black);
        fade.setColorAt(1, Qt::transparent);
        // DestinationIn keeps the layer only as opaque as the gradient: the ends go transparent
        // and the middle is left as it is.
        layer.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        layer.fillRect(QRectF(rect()), fade);
    }
    painter.setOpacity(m_rowOpacity);
    painter.drawImage(QPointF(0, 0), m_layer);
}

void ThumbnailStrip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // This centres on the selection; the setScrollOffset after it still clamps to the new maximum
    // when there is no selection.
    scrollToSelectedThumbnail(false);
    setScrollOffset(m_scrollOffset);
}

void ThumbnailStrip::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // m_isShown lets reportWantedPictures ask for pictures ahead again.
    m_isShown = true;
    scrollToSelectedThumbnail(false);
}

void ThumbnailStrip::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_isShown = false;
    // The report is sent at once with m_isShown false, so the ahead list becomes empty.
    reportWantedPictures();
    setHoveredItem(std::nullopt);
    m_pointerCursor->disappeared();
}

void ThumbnailStrip::leaveEvent(QEvent*) { setHoveredItem(std::nullopt); }

void ThumbnailStrip::setHoveredItem(const std::optional<QUuid>& id)
{
    if (id == m_hoveredItemID)
        return;
    // The old cell is un-hovered if it is still built. The new one is built through cellFor so it
    // shows its hover at once, and the pointer cursor hears false, then true.
    if (m_hoveredItemID) {
        if (const auto it = m_cells.constFind(*m_hoveredItemID); it != m_cells.cend())
            (*it)->setHovering(false);
        m_pointerCursor->hoverChanged(false);
    }
    m_hoveredItemID = id;
    if (id) {
        if (ThumbnailCell* hovered = cellFor(*id))
            hovered->setHovering(true);
        m_pointerCursor->hoverChanged(true);
    }
    update();
}

void ThumbnailStrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int index = cellIndexAt(event->position());
    m_isDragGesture = false;
    // A press off the cells clears the pressed id, so its release does nothing.
    if (index < 0) {
        m_pressedItemID.reset();
        return;
    }
    m_pressedItemID = m_items[index].id;
    m_pressPosition = event->position();
    if (ThumbnailCell* pressed = cellFor(*m_pressedItemID))
        pressed->hasStartedDrag = false;
}

void ThumbnailStrip::mouseMoveEvent(QMouseEvent* event)
{
    const int index = cellIndexAt(event->position());
    // Hover follows the pointer on every move, with or without a press.
    setHoveredItem(index < 0 ? std::nullopt : std::optional<QUuid>(m_items[index].id));
    if (!m_pressedItemID || !(event->buttons() & Qt::LeftButton))
        return;
    const QPointF moved = event->position() - m_pressPosition;
    // A drag begins once the press has moved dragMinimumDistance; a move of 2 by 2 is 2.83, not
    // yet. After that the distance no longer matters.
    if (!m_isDragGesture && std::hypot(moved.x(), moved.y()) < dragMinimumDistance)
        return;
    m_isDragGesture = true;
    ThumbnailCell* pressed = cellFor(*m_pressedItemID);
    // A drag that could not start tries again on the next movement; one that started is not
    // started again by the same gesture.
    if (pressed && !pressed->hasStartedDrag && m_callbacks.onStartItemDrag) {
        // The item is copied and the cell looked up again after the callback, so the result is
        // never written through a cell erased or rebuilt during the call.
        const ScreenshotItem item = pressed->item();
        const bool started = m_callbacks.onStartItemDrag(item);
        if (ThumbnailCell* still = cellFor(item.id))
            still->hasStartedDrag = started;
    }
}

void ThumbnailStrip::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressedItemID)
        return;
    const QUuid pressedID = *m_pressedItemID;
    const bool wasDrag = m_isDragGesture;
    // The gesture state is cleared before onSelect runs.
    m_pressedItemID.reset();
    m_isDragGesture = false;
    ThumbnailCell* pressed = cellFor(pressedID);
    if (!pressed)
        return;
    pressed->hasStartedDrag = false;
    // A release that ends a drag gesture selects nothing; otherwise it is a click, and onSelect
    // gets its modifiers.
    if (!wasDrag && m_callbacks.onSelect) {
        const ScreenshotItem item = pressed->item();
        m_callbacks.onSelect(item, event->modifiers());
    }
}

void ThumbnailStrip::wheelEvent(QWheelEvent* event)
{
    if (m_items.isEmpty())
        return;
    QPointF delta = event->pixelDelta();
    // Pixel deltas are used as they are; otherwise each 120 units of angle delta, one wheel notch,
    // scrolls one pitch.
    if (delta.isNull())
        delta = QPointF(event->angleDelta()) / 120.0 * pitch();
    // A vertical wheel scrolls the row sideways too.
    const double step = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    // The larger axis wins, and a positive delta moves the row towards its start.
    setScrollOffset(m_scrollOffset - step);
    const int index = cellIndexAt(event->position());
    // The cells moved under a pointer that stayed still, so hover is tested again.
    setHoveredItem(index < 0 ? std::nullopt : std::optional<QUuid>(m_items[index].id));
    event->accept();
}
