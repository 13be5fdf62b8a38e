/*
 * Sets up a frameless, transparent line edit for the rename, and turns Return, keypad Enter and
 * Escape into commit and cancel signals instead of QLineEdit's own handling.
 */
#include "UI/Island/MetaRow/RenameField.h"

#include <QKeyEvent>

RenameField::RenameField(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setPlaceholderText(QStringLiteral("Filename"));
    setContextMenuPolicy(Qt::NoContextMenu);
    setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; margin: 0; }"));
    setTextMargins(0, 0, 0, 0);
}

void RenameField::keyPressEvent(QKeyEvent* event)
{
    // Accepting Return and Escape keeps them from reaching the parent widgets, where Return would
    // otherwise start another rename.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        emit commitRequested();
        return;
    case Qt::Key_Escape:
        event->accept();
        emit cancelRequested();
        return;
    default:
        QLineEdit::keyPressEvent(event);
        // The field keeps every key while it has the keyboard, also those it does not use.
        event->accept();
    }
}
