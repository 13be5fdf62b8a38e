/*
 * Offers a set of files to other applications through a popup menu. targets() builds the menu
 * entries: "Open" and "Copy" always, and "Email" only when xdg-email is found. show() turns each
 * target into a menu action bound to a copy of the paths, converts the anchor to global
 * coordinates and picks a screen. It then places the menu with menuPosition, which prefers one
 * side of the anchor, flips to the other side when that fits, and clamps the result to the screen.
 */
#include "OrriloPlatform/Windows/SharePicker.h"

#include "OrriloPlatform/Desktop/Pasteboard.h"
#include "OrriloPlatform/Desktop/Workspace.h"
#include "OrriloPlatform/Files/PathEncoding.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>

SharePicker::SharePicker(QStringList filePaths) : m_filePaths(std::move(filePaths)) {}

QList<SharePicker::Target> SharePicker::targets() const
{
    QList<Target> list;
    list.append({QStringLiteral("Open"), [](const QStringList& paths) {
                     for (const QString& path : paths)
                         Workspace::open(PathEncoding::fileUrl(QFileInfo(path).absoluteFilePath()));
                 }});
    // An empty result means xdg-email is not on the search path, so the Email entry is left out.
    const QString mailer = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (!mailer.isEmpty()) {
        list.append({QStringLiteral("Email"), [mailer](const QStringList& paths) {
                         QStringList arguments;
                         for (const QString& path : paths)
                             arguments << QStringLiteral("--attach") << QFileInfo(path).absoluteFilePath();
                         // Started detached, the mailer is not waited on and outlives the menu.
                         QProcess::startDetached(mailer, arguments);
                     }});
    }
    list.append({QStringLiteral("Copy"), [](const QStringList& paths) { Pasteboard::writeFiles(paths); }});
    return list;
}

QPoint SharePicker::menuPosition(const QRect& anchor, QSize menuSize, const QRect& available, Qt::Edge preferredEdge)
{
    const auto place = [&](Qt::Edge edge) {
        switch (edge) {
        case Qt::TopEdge:
            return QPoint(anchor.left(), anchor.top() - menuSize.height());
        case Qt::LeftEdge:
            return QPoint(anchor.left() - menuSize.width(), anchor.top());
        case Qt::RightEdge:
            // QRect::right() is left + width - 1, so the menu starts one pixel past it; the bottom
            // case adds 1 for the same reason.
            return QPoint(anchor.right() + 1, anchor.top());
        case Qt::BottomEdge:
            break;
        }
        return QPoint(anchor.left(), anchor.bottom() + 1);
    };
    const auto opposite = [](Qt::Edge edge) {
        switch (edge) {
        case Qt::TopEdge:
            return Qt::BottomEdge;
        case Qt::LeftEdge:
            return Qt::RightEdge;
        case Qt::RightEdge:
            return Qt::LeftEdge;
        case Qt::BottomEdge:
            break;
        }
        return Qt::TopEdge;
    };
    QPoint position = place(preferredEdge);
    // The menu flips only when the opposite side fits entirely. Otherwise it stays on the
    // preferred side and is clamped below.
    if (!available.contains(QRect(position, menuSize))) {
        const QPoint other = place(opposite(preferredEdge));
        if (available.contains(QRect(other, menuSize)))
            position = other;
    }
    // For available x 0 to 1919 and a menu 200 wide, x 1800 becomes min(1800, 1720) = 1720. For a
    // menu wider than the screen, the max wins and the menu starts at the left edge.
    position.setX(std::max(available.left(), std::min(position.x(), available.right() + 1 - menuSize.width())));
    position.setY(std::max(available.top(), std::min(position.y(), available.bottom() + 1 - menuSize.height())));
    return position;
}

void SharePicker::show(QWidget* view, const QRect& rect, Qt::Edge preferredEdge)
{
    auto* menu = new QMenu(view);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The actions capture the paths and the perform function by value, so they do not depend on
    // the picker still existing when an item is chosen.
    const QStringList paths = m_filePaths;
    for (const Target& target : targets()) {
        const auto perform = target.perform;
        QObject::connect(menu->addAction(target.title), &QAction::triggered, menu,
                         [perform, paths] { perform(paths); });
    }
    // Without a view, rect is already taken as global.
    const QRect anchor = view ? QRect(view->mapToGlobal(rect.topLeft()), rect.size()) : rect;
    QScreen* screen = QGuiApplication::screenAt(anchor.center());
    if (!screen)
        screen = view && view->screen() ? view->screen() : QGuiApplication::primaryScreen();
    // With no screen at all, the anchor itself serves as the bounds, so the menu is placed on the
    // anchor.
    const QRect available = screen ? screen->availableGeometry() : anchor;
    menu->popup(menuPosition(anchor, menu->sizeHint(), available, preferredEdge));
}
