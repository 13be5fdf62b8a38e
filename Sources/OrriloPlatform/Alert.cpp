#include "Alert.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

int Alert::runModal() const
{
    QMessageBox box(style == Style::warning ? QMessageBox::Warning : QMessageBox::Information, messageText,
                    messageText);
    box.setInformativeText(informativeText);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    QList<QAbstractButton*> added;
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        const auto role = i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole;
        QPushButton* button = box.addButton(buttons[i], role);
        added.append(button);
        if (i == 0)
            box.setDefaultButton(button);
    }
    if (!added.isEmpty())
        box.setEscapeButton(added.last());
    box.show();
    box.raise();
    box.activateWindow();
    box.exec();
    const qsizetype index = added.indexOf(box.clickedButton());
    return index < 0 ? int(added.size()) - 1 : int(index);
}
