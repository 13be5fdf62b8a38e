/*
 * Keeps the store's selection over its items as a primary id (m_selectedItemID), a set of selected
 * ids (m_selectedItemIDs) and an anchor for shift ranges (m_selectionAnchorID). Clicks go through
 * select to a range, a toggle or a single selection, and arrow keys go through moveSelection. Most
 * changes end in normalizeSelection, which drops ids no longer in m_items, puts the primary into
 * the set and resets a missing or stale anchor.
 */
#include "Services/ScreenshotStore.h"

#include <algorithm>

// Falls back from the primary, to the first selected item in list order, to the first item; it is
// empty only when there are no items.
std::optional<ScreenshotItem> ScreenshotStore::selectedItem() const
{
    if (m_selectedItemID) {
        const int index = indexOfItem(*m_selectedItemID);
        if (index >= 0)
            return m_items[index];
    }
    for (const ScreenshotItem& item : m_items)
        if (m_selectedItemIDs.contains(item.id))
            return item;
    if (!m_items.isEmpty())
        return m_items.first();
    return std::nullopt;
}

// Returned in list order, not in the order the items were clicked.
QList<ScreenshotItem> ScreenshotStore::selectedItems() const
{
    QList<ScreenshotItem> selected;
    for (const ScreenshotItem& item : m_items)
        if (m_selectedItemIDs.contains(item.id))
            selected.append(item);
    if (selected.isEmpty())
        if (const auto primary = selectedItem())
            selected.append(*primary);
    return selected;
}

void ScreenshotStore::select(const ScreenshotItem& item, Qt::KeyboardModifiers modifiers)
{
    // Command is Ctrl here; Option and Control play no part.
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    // Shift wins over Ctrl, and Shift with Ctrl adds the range to the current selection.
    const bool command = modifiers.testFlag(Qt::ControlModifier);
    if (shift) {
        selectRange(item, command);
        return;
    }
    if (command) {
        toggleSelection(item);
        return;
    }
    selectOnly(item.id);
    syncReleaseTestDiagnostics();
}

void ScreenshotStore::selectRange(const ScreenshotItem& target, bool additive)
{
    const int targetIndex = indexOfItem(target.id);
    if (m_items.isEmpty() || targetIndex < 0)
        return;
    // Anchor, else primary, else the target itself, which makes a one-item range.
    const QUuid anchorID = m_selectionAnchorID.value_or(m_selectedItemID.value_or(target.id));
    const int anchorIndex = indexOfItem(anchorID);
    if (anchorIndex < 0) {
        selectOnly(target.id);
        return;
    }
    QSet<QUuid> range;
    // Inclusive either way: anchor at 5 and target at 2 select items 2 to 5.
    for (int i = std::min(targetIndex, anchorIndex); i <= std::max(targetIndex, anchorIndex); ++i)
        range.insert(m_items[i].id);
    setSelectedItemIDs(additive ? m_selectedItemIDs + range : range);
    setSelectedItemID(target.id);
    // An existing anchor is kept, so repeated shift clicks all pivot from the same point.
    if (!m_selectionAnchorID)
        m_selectionAnchorID = anchorID;
    normalizeSelection(target.id, false);
}

void ScreenshotStore::toggleSelection(const ScreenshotItem& item)
{
    if (m_selectedItemIDs.contains(item.id)) {
        QSet<QUuid> remaining = m_selectedItemIDs;
        remaining.remove(item.id);
        setSelectedItemIDs(remaining);
        if (m_selectedItemID == item.id) {
            std::optional<QUuid> next;
            // The new primary is the first remaining selected item in list order.
            for (const ScreenshotItem& candidate : std::as_const(m_items)) {
                if (remaining.contains(candidate.id)) {
                    next = candidate.id;
                    break;
                }
            }
            setSelectedItemID(next);
        }
        if (!remaining.isEmpty()) {
            normalizeSelection(std::nullopt, true);
        } else {
            setSelectedItemID(std::nullopt);
            m_selectionAnchorID.reset();
        }
        return;
    }
    setSelectedItemIDs(m_selectedItemIDs + QSet<QUuid>{item.id});
    setSelectedItemID(item.id);
    // An item toggled in becomes the anchor for a later shift click.
    m_selectionAnchorID = item.id;
}

bool ScreenshotStore::moveSelection(int step, bool extendSelection)
{
    if (m_items.isEmpty())
        return false;
    const int selectedIndex = m_selectedItemID ? indexOfItem(*m_selectedItemID) : -1;
    const int current = std::max(selectedIndex, 0);
    const int count = int(m_items.size());
    // Clamped to the list: with 5 items and current 3, step +4 gives 4 and step -10 gives 0.
    const int next = std::min(count - 1, std::max(current + step, 0));
    // At an edge nothing moves, but with no primary, landing on item 0 still counts as a move.
    if (next == current && m_selectedItemID)
        return false;
    const QUuid target = m_items[next].id;
    if (!extendSelection) {
        selectOnly(target);
    } else {
        const QUuid anchorID = m_selectionAnchorID.value_or(m_selectedItemID.value_or(target));
        const int anchorIndex = indexOfItem(anchorID);
        if (anchorIndex >= 0) {
            QSet<QUuid> range;
            for (int i = std::min(next, anchorIndex); i <= std::max(next, anchorIndex); ++i)
                range.insert(m_items[i].id);
            // Unlike selectRange, extending by key replaces the set with the range rather than
            // adding to it.
            setSelectedItemIDs(range);
            setSelectedItemID(target);
            if (!m_selectionAnchorID)
                m_selectionAnchorID = anchorID;
        } else {
            selectOnly(target);
        }
    }
    normalizeSelection(target, false);
    return true;
}

void ScreenshotStore::normalizeSelection(const std::optional<QUuid>& preferredSelectedID, bool allowEmpty)
{
    QSet<QUuid> valid;
    for (const ScreenshotItem& item : std::as_const(m_items))
        valid.insert(item.id);
    QSet<QUuid> selected = m_selectedItemIDs;
    selected.intersect(valid);
    setSelectedItemIDs(selected);
    if (m_selectedItemID && !valid.contains(*m_selectedItemID))
        setSelectedItemID(std::nullopt);
    if (preferredSelectedID && valid.contains(*preferredSelectedID)) {
        setSelectedItemID(preferredSelectedID);
        // A preferred id that still exists becomes the primary and joins the set.
        setSelectedItemIDs(m_selectedItemIDs + QSet<QUuid>{*preferredSelectedID});
    }
    if (!m_selectedItemID) {
        std::optional<QUuid> first;
        for (const ScreenshotItem& item : std::as_const(m_items)) {
            if (m_selectedItemIDs.contains(item.id)) {
                first = item.id;
                break;
            }
        }
        // With allowEmpty false, an empty selection falls back to the first item.
        if (!first && !allowEmpty && !m_items.isEmpty())
            first = m_items.first().id;
        if (first)
            setSelectedItemID(first);
    }
    if (m_selectedItemID) {
        if (!m_selectedItemIDs.contains(*m_selectedItemID))
            setSelectedItemIDs(m_selectedItemIDs + QSet<QUuid>{*m_selectedItemID});
        // The anchor follows the primary when it is missing or points at a removed item.
        if (!m_selectionAnchorID || !valid.contains(*m_selectionAnchorID))
            m_selectionAnchorID = m_selectedItemID;
    } else {
        m_selectionAnchorID.reset();
    }
}
