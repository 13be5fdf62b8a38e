#pragma once

#include <QObject>
#include <concepts>

// Stores `value` in `field` when it differs; whether it stored. Values without == always store.
template <typename T>
bool storeIfDifferent(T& field, const T& value)
{
    if constexpr (std::equality_comparable<T>) {
        if (field == value)
            return false;
    }
    field = value;
    return true;
}

// One part of an editor's state, with its own change signal, so that a view redraws only for the
// parts it shows. GUI thread only.
class EditorStatePart : public QObject
{
    Q_OBJECT

public:
    explicit EditorStatePart(QObject* parent = nullptr) : QObject(parent) {}

    // Records a change made in place; announced with the others of this event-loop turn.
    void markChanged();

signals:
    // Some value of this part changed; emitted once per event-loop turn.
    void changed();
    // A value was stored just now (the editor's state gathers these into its own announcement).
    void stored();

protected:
    template <typename T>
    bool assign(T& field, const T& value)
    {
        if (!storeIfDifferent(field, value))
            return false;
        markChanged();
        return true;
    }
    // Emits what this turn's changes announce.
    virtual void announce() { emit changed(); }

private:
    bool m_changePending = false;
};
