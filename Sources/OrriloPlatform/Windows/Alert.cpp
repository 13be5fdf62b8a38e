#include "OrriloPlatform/Windows/Alert.h"

#include "OrriloPlatform/Windows/WindowActivation.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

#include <memory>

namespace {

constexpr const char* buttonIndexProperty = "alertButtonIndex";

} // namespace

QMessageBox* Alert::makeWindow() const
{
    auto* box = new QMessageBox(style == Style::warning ? QMessageBox::Warning : QMessageBox::Information,
                                windowTitle.isEmpty() ? messageText : windowTitle, messageText);
    box->setInformativeText(informativeText);
    // The message reads as a heading above the informative text.
    if (auto* message = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        QFont heading = message->font();
        heading.setBold(true);
        message->setFont(heading);
    }
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    QPushButton* last = nullptr;
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        const auto role = i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole;
        last = box->addButton(buttons[i], role);
        // The box orders its buttons by role: the index tells which one of ours was chosen.
        last->setProperty(buttonIndexProperty, int(i));
        if (i == 0)
            box->setDefaultButton(last);
    }
    if (last)
        box->setEscapeButton(last);
    // The box fixes its own size from its layout's minimum: a row as wide as the minimum holds it
    // open. The layout is complete once the texts and buttons are in.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        const QMargins margins = grid->contentsMargins();
        grid->addItem(
            new QSpacerItem(minimumWidth - margins.left() - margins.right(), 0, QSizePolicy::Fixed, QSizePolicy::Fixed),
            grid->rowCount(), 0, 1, grid->columnCount());
    }
    return box;
}

int Alert::runModal() const
{
    std::unique_ptr<QMessageBox> box(makeWindow());
    box->show();
    box->raise();
    WindowActivation::followDecision(box.get(), KeyboardHolder::Situation::windowOpenedByUser);
    box->exec();
    const QAbstractButton* chosen = box->clickedButton();
    return chosen ? chosen->property(buttonIndexProperty).toInt() : int(buttons.size()) - 1;
}
