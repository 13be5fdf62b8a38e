#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QUuid>
#include <optional>

// The library's selection over its item ids (newest first): the primary selection, the
// multi-selection and the anchor of range selections. Pure logic on ids; the store keeps the ids
// in step with its items. Every assignment of the primary selection or of the set is announced,
// also when it changes nothing.
class ScreenshotSelection : public QObject
{
    Q_OBJECT

public:
    explicit ScreenshotSelection(QObject* parent = nullptr);

    // The ids of the library's items in list order. Changes no selection; normalizeSelection()
    // repairs one that refers to ids that are gone.
    void setItemIDs(QList<QUuid> ids) { m_itemIDs = std::move(ids); }
    const QList<QUuid>& itemIDs() const { return m_itemIDs; }

    std::optional<QUuid> selectedItemID() const { return m_selectedItemID; }
    const QSet<QUuid>& selectedItemIDs() const { return m_selectedItemIDs; }
    std::optional<QUuid> selectionAnchorID() const { return m_selectionAnchorID; }

    // The primary selection when it is an item, else the first selected item, else the first item.
    std::optional<QUuid> selectedItem() const;
    // The selected items in list order; when none is, the one of selectedItem().
    QList<QUuid> selectedItems() const;

    // A click: Shift selects the range from the anchor (Command with it adds the range), Command
    // alone toggles the item, anything else selects it alone. Option and Control play no part.
    void select(const QUuid& id, Qt::KeyboardModifiers modifiers);
    // A click that makes the item the only selection.
    static bool isPlainClick(Qt::KeyboardModifiers modifiers);
    void selectOnly(const QUuid& id);
    // Moves the primary selection by `step` items, keeping it in the list, or extends the range from
    // the anchor. Returns whether the selection moved.
    bool moveSelection(int step, bool extendSelection);
    // Drops ids that are gone, keeps a primary selection within the set, and re-anchors.
    void normalizeSelection(const std::optional<QUuid>& preferredSelectedID, bool allowEmpty);
    // Takes an item out of the set, and out of the primary selection when it is that.
    void deselect(const QUuid& id);

signals:
    void selectedItemIDChanged(const std::optional<QUuid>& selectedItemID);
    void selectedItemIDsChanged(const QSet<QUuid>& selectedItemIDs);

private:
    void setSelectedItemID(const std::optional<QUuid>& id);
    void setSelectedItemIDs(QSet<QUuid> ids);
    void selectRange(const QUuid& target, bool additive);
    void toggleSelection(const QUuid& id);
    // The ids from `from` to `to` (either order), both included.
    QSet<QUuid> range(int from, int to) const;
    int indexOf(const QUuid& id) const { return int(m_itemIDs.indexOf(id)); }

    QList<QUuid> m_itemIDs;
    std::optional<QUuid> m_selectedItemID;
    QSet<QUuid> m_selectedItemIDs;
    std::optional<QUuid> m_selectionAnchorID;
};
