/*
 * Shows the alert as a Qt message box kept above other windows, with the message in bold over the
 * informative text, and maps the button clicked back to its index in `buttons`.
 */
#include "Alert.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

int Alert::runModal() const
{
    QMessageBox box(style == Style::warning ? QMessageBox::Warning : QMessageBox::Information, messageText,
                    messageText);
    box.setInformativeText(informativeText);
    // The message reads as a heading above the informative text.
    if (auto* message = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        QFont heading = message->font();
        heading.setBold(true);
        message->setFont(heading);
    }
    if (auto* details = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        details->setMinimumWidth(320);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    QList<QAbstractButton*> added;
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        // Only the first button takes the accept role, and every later one rejects.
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
    // Closing without clicking a listed button makes indexOf give -1, which means the last index.
    // With three buttons that is 2, and with no buttons it is -1.
    return index < 0 ? int(added.size()) - 1 : int(index);
}
