#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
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
    // The targets available here, in menu order: "Open" (each file with its default application),
    // "Email" (the files attached to a new message through xdg-email, when it is installed) and
    // "Copy" (the clipboard: the image and the file for one file, the files for several).
    QList<Target> targets() const;
    // Shows the menu next to `rect` (in `view`'s coordinates; global coordinates without a view),
    // on its `preferredEdge` side where there is room. Returns at once; the menu deletes itself
    // when it closes.
    void show(QWidget* view, const QRect& rect, Qt::Edge preferredEdge);

    // Top-left corner of a menu of `menuSize` beside `anchor` on the `preferredEdge` side, on the
    // opposite side when that has no room, kept inside `available`.
    static QPoint menuPosition(const QRect& anchor, QSize menuSize, const QRect& available, Qt::Edge preferredEdge);

private:
    QStringList m_filePaths;
};
