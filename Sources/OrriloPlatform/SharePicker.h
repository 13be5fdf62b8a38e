#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Offers the files to other applications: a menu of share targets shown at a rectangle of a view.
class SharePicker
{
public:
    struct Target
    {
        QString title;
        std::function<void(const QStringList& filePaths)> perform;
    };

    explicit SharePicker(QStringList filePaths);

    QStringList filePaths() const { return m_filePaths; }
    // The targets available here, in menu order (open with the default application, e-mail, copy, ...).
    QList<Target> targets() const;
    // Shows the menu next to `rect` (in `view`'s coordinates), on its `preferredEdge` side where
    // there is room. Returns at once.
    void show(QWidget* view, const QRect& rect, Qt::Edge preferredEdge);

private:
    QStringList m_filePaths;
};
