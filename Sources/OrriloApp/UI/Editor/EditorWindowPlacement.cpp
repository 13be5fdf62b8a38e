#include "UI/Editor/EditorWindowPlacement.h"

#include "OrriloPlatform/Desktop/Screens.h"

#include <algorithm>

EditorWindowPlacement EditorWindowPlacement::inside(const QRect& available, QSize preferred, QSize minimum,
                                                    const QMargins& decoration)
{
    const QSize decorationSize(decoration.left() + decoration.right(), decoration.top() + decoration.bottom());
    // Even a screen smaller than the decorations leaves the window a point to show.
    const QSize room = (available.size() - decorationSize).expandedTo(QSize(1, 1));
    EditorWindowPlacement placement;
    placement.contentSize = preferred.boundedTo(room);
    placement.minimumContentSize = minimum.boundedTo(room);
    const QSize frame = placement.contentSize + decorationSize;
    const QPoint centred(available.x() + (available.width() - frame.width()) / 2,
                         available.y() + (available.height() - frame.height()) / 2);
    // Where the frame cannot fit whole, its top-left corner (the title bar) stays on the screen.
    placement.framePosition = QPoint(std::max(available.x(), centred.x()), std::max(available.y(), centred.y()));
    return placement;
}

int EditorWindowPlacement::screenIndex(const QList<QRect>& screens, const std::optional<QRect>& openedFrom,
                                       QPoint pointer, int fallback)
{
    if (openedFrom) {
        const int index = Screens::indexOfFrameContaining(screens, openedFrom->center());
        if (index >= 0)
            return index;
        // A window whose centre lies between screens belongs to the one it covers most.
        int covered = -1;
        qint64 largest = 0;
        for (int i = 0; i < screens.size(); ++i) {
            const QRect shared = screens.at(i).intersected(*openedFrom);
            if (qint64(shared.width()) * shared.height() > largest) {
                largest = qint64(shared.width()) * shared.height();
                covered = i;
            }
        }
        if (covered >= 0)
            return covered;
    }
    const int index = Screens::indexOfFrameContaining(screens, pointer);
    return index >= 0 ? index : fallback;
}
