#pragma once

#include "DesktopRun.h"
#include "ProgramRun.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

// The real bundle of a DesktopRun and its clipboard as the desktop's programs see it: pastes by
// xclip and by a program that pastes as the X protocol lets any do, the island's copy by its keys
// and its toolbar, and Quit from the status item's menu.
struct ClipboardRun : DesktopRun
{
    // A new screenshot of these bytes, once the island shows it; empty when it did not.
    QString shootShown(const QString& name, const QByteArray& bytes);

    bool busHasName(const QString& name) const;

    // What xclip pastes as that target; empty when nothing came.
    QByteArray clipboard(const QString& target) const;
    QString clipboardFiles() const;
    QImage clipboardImage() const;
    bool offersPicture() const;
    // A paste of a large picture with xclip, given the time a busy machine takes.
    ProgramRun xclip(const QString& target) const;
    // A paste by a program that pastes as the X protocol lets any program do it (orrilo-test-paste).
    ProgramRun paste(const QStringList& arguments) const;
    // Puts text on the clipboard as xclip does, which holds it until another program copies.
    bool copyText(const QByteArray& text);

    // The processes of Orrilo's own clipboard keeper that run on this run's display.
    QList<qint64> keeperProcesses() const;

    // Rests the pointer on the island and presses Ctrl+C once, once the island holds the keyboard;
    // whether it got that far.
    bool pressCopy();
    // pressCopy(), then whether the file and its picture reached the clipboard.
    bool copyWithKeys(const QString& path);
    // Copies the island's selection with its toolbar's copy control; whether the file and its
    // picture reached the clipboard.
    bool copyWithToolbar(const QString& path);
    // Opens the status item's actions by resting on the item, their settings with the gear at the
    // actions' top right, and presses "Quit Orrilo", the last control of the settings, from the
    // keyboard; whether it got that far.
    bool quitFromTheMenu();
};
