/*
 * Tracks the selection over the ordered list m_itemIDs as three parts: a primary item
 * m_selectedItemID, the set m_selectedItemIDs, and an anchor for ranges. Each change of the
 * primary or the set goes through its setter, which emits a signal every time, even for an
 * unchanged value; the anchor changes silently. select maps the modifier keys to selectOnly,
 * toggleSelection or selectRange, and moveSelection steps through the list. normalizeSelection
 * then repairs the state, so the set keeps only listed items, holds the primary, and the anchor is
 * listed.
 */
#include "Services/ScreenshotSelection.h"

#include <algorithm>

ScreenshotSelection::ScreenshotSelection(QObject* parent) : QObject(parent) {}

void ScreenshotSelection::setSelectedItemID(const std::optional<QUuid>& id)
{
    m_selectedItemID = id;
    emit selectedItemIDChanged(m_selectedItemID);
}

void ScreenshotSelection::setSelectedItemIDs(QSet<QUuid> ids)
{
    m_selectedItemIDs = std::move(ids);
    emit selectedItemIDsChanged(m_selectedItemIDs);
}

// Falls back step by step: a primary still in the list, else the first listed member of the set,
// else the first item; a non-empty list therefore always yields an item.
std::optional<QUuid> ScreenshotSelection::selectedItem() const
{
    if (m_selectedItemID && indexOf(*m_selectedItemID) >= 0)
        return m_selectedItemID;
    for (const QUuid& id : m_itemIDs)
        if (m_selectedItemIDs.contains(id))
            return id;
    if (!m_itemIDs.isEmpty())
        return m_itemIDs.first();
    return std::nullopt;
}

QList<QUuid> ScreenshotSelection::selectedItems() const
{
    QList<QUuid> selected;
    for (const QUuid& id : m_itemIDs)
        if (m_selectedItemIDs.contains(id))
            selected.append(id);
    // With nothing of the set in the list, the fallback primary alone is returned, so actions get
    // one item whenever the list is non-empty.
    if (selected.isEmpty())
        if (const auto primary = selectedItem())
            selected.append(*primary);
    return selected;
}

bool ScreenshotSelection::isPlainClick(Qt::KeyboardModifiers modifiers)
{
    // Command is Ctrl here.
    return !modifiers.testFlag(Qt::ShiftModifier) && !modifiers.testFlag(Qt::ControlModifier);
}

void ScreenshotSelection::select(const QUuid& id, Qt::KeyboardModifiers modifiers)
{
    const bool command = modifiers.testFlag(Qt::ControlModifier);
    if (modifiers.testFlag(Qt::ShiftModifier))
        selectRange(id, command);
    else if (command)
        toggleSelection(id);
    else
        selectOnly(id);
}

void ScreenshotSelection::selectOnly(const QUuid& id)
{
    setSelectedItemID(id);
    setSelectedItemIDs({id});
    m_selectionAnchorID = id;
}

QSet<QUuid> ScreenshotSelection::range(int from, int to) const
{
    QSet<QUuid> ids;
    // Both ends are inclusive in either order: range(5, 2) holds items 2 to 5. Both indices must
    // be valid.
    for (int i = std::min(from, to); i <= std::max(from, to); ++i)
        ids.insert(m_itemIDs[i]);
    return ids;
}

void ScreenshotSelection::selectRange(const QUuid& target, bool additive)
{
    const int targetIndex = indexOf(target);
    if (m_itemIDs.isEmpty() || targetIndex < 0)
        return;
    // The anchor falls back to the primary, then to the target itself, which makes a one-item
    // range.
    const QUuid anchorID = m_selectionAnchorID.value_or(m_selectedItemID.value_or(target));
    const int anchorIndex = indexOf(anchorID);
    // An anchor that left the list starts over with the target alone.
    if (anchorIndex < 0) {
        selectOnly(target);
        return;
    }
    const QSet<QUuid> ids = range(targetIndex, anchorIndex);
    setSelectedItemIDs(additive ? m_selectedItemIDs + ids : ids);
    setSelectedItemID(target);
    if (!m_selectionAnchorID)
        m_selectionAnchorID = anchorID;
    normalizeSelection(target, false);
}

void ScreenshotSelection::toggleSelection(const QUuid& id)
{
    if (m_selectedItemIDs.contains(id)) {
        QSet<QUuid> remaining = m_selectedItemIDs;
        remaining.remove(id);
        setSelectedItemIDs(remaining);
        // Removing the primary moves it to the first remaining selected item in list order, or to
        // none.
        if (m_selectedItemID == id) {
            std::optional<QUuid> next;
            for (const QUuid& candidate : std::as_const(m_itemIDs)) {
                if (remaining.contains(candidate)) {
                    next = candidate;
                    break;
                }
            }
            setSelectedItemID(next);
        }
        // allowEmpty keeps normalize from picking a fallback item; an emptied set clears the
        // primary and the anchor, leaving no selection at all.
        if (!remaining.isEmpty()) {
            normalizeSelection(std::nullopt, true);
        } else {
            setSelectedItemID(std::nullopt);
            m_selectionAnchorID.reset();
        }
        return;
    }
    setSelectedItemIDs(m_selectedItemIDs + QSet<QUuid>{id});
    setSelectedItemID(id);
    m_selectionAnchorID = id;
}

bool ScreenshotSelection::moveSelection(int step, bool extendSelection)
{
    if (m_itemIDs.isEmpty())
        return false;
    const int selectedIndex = m_selectedItemID ? indexOf(*m_selectedItemID) : -1;
    // With no valid primary, stepping starts from index 0: step +1 on a 5-item list goes to index
    // 1, and step -1 still selects index 0.
    const int current = std::max(selectedIndex, 0);
    const int count = int(m_itemIDs.size());
    const int next = std::min(count - 1, std::max(current + step, 0));
    // Clamped at either end, so +1 on the last item changes nothing and returns false.
    if (next == current && m_selectedItemID)
        return false;
    const QUuid target = m_itemIDs[next];
    if (!extendSelection) {
        selectOnly(target);
    } else {
        const QUuid anchorID = m_selectionAnchorID.value_or(m_selectedItemID.value_or(target));
        const int anchorIndex = indexOf(anchorID);
        if (anchorIndex >= 0) {
            // Extending replaces the set with anchor-to-target, unlike an additive shift-click,
            // which keeps the earlier members.
            setSelectedItemIDs(range(next, anchorIndex));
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

void ScreenshotSelection::normalizeSelection(const std::optional<QUuid>& preferredSelectedID, bool allowEmpty)
{
    // Selected IDs that left the list are dropped before the primary is chosen.
    const QSet<QUuid> valid(m_itemIDs.cbegin(), m_itemIDs.cend());
    QSet<QUuid> selected = m_selectedItemIDs;
    selected.intersect(valid);
    setSelectedItemIDs(selected);
    if (m_selectedItemID && !valid.contains(*m_selectedItemID))
        setSelectedItemID(std::nullopt);
    if (preferredSelectedID && valid.contains(*preferredSelectedID)) {
        setSelectedItemID(preferredSelectedID);
        setSelectedItemIDs(m_selectedItemIDs + QSet<QUuid>{*preferredSelectedID});
    }
    if (!m_selectedItemID) {
        std::optional<QUuid> first;
        for (const QUuid& id : std::as_const(m_itemIDs)) {
            if (m_selectedItemIDs.contains(id)) {
                first = id;
                break;
            }
        }
        // allowEmpty matters only here: without it, an empty set falls back to the first item.
        if (!first && !allowEmpty && !m_itemIDs.isEmpty())
            first = m_itemIDs.first();
        if (first)
            setSelectedItemID(first);
    }
    if (m_selectedItemID) {
        if (!m_selectedItemIDs.contains(*m_selectedItemID))
            setSelectedItemIDs(m_selectedItemIDs + QSet<QUuid>{*m_selectedItemID});
        // A still-listed anchor is kept, so repeated shift steps measure from the same item.
        if (!m_selectionAnchorID || !valid.contains(*m_selectionAnchorID))
            m_selectionAnchorID = m_selectedItemID;
    } else {
        m_selectionAnchorID.reset();
    }
}

void ScreenshotSelection::deselect(const QUuid& id)
{
    QSet<QUuid> selected = m_selectedItemIDs;
    selected.remove(id);
    setSelectedItemIDs(selected);
    // Neither the anchor nor the set is repaired here, so the primary may become none while other
    // items stay selected.
    if (m_selectedItemID == id)
        setSelectedItemID(std::nullopt);
}
