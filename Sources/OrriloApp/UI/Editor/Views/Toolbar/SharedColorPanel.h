#pragma once

#include <QColor>
#include <QColorDialog>
#include <QObject>
#include <QPointer>

class EditorColorWell;
class Popover;

// The application's one colour panel (a non-modal colour dialog), shared by every colour well:
// clicking a well opens the panel on that well's colour, and each colour the user then picks goes
// to that well until another well takes the panel or the panel is closed.
class SharedColorPanel : public QObject
{
    Q_OBJECT

public:
    // Created at first use; lives until the process ends.
    static SharedColorPanel& shared();

    bool showsAlpha() const { return m_showsAlpha; }
    void setShowsAlpha(bool shows);

    EditorColorWell* activeWell() const { return m_activeWell; }
    // Opens the panel for the well, showing its colour.
    void activate(EditorColorWell* well);
    // The well gives the panel up (the panel stays open, attached to no well).
    void deactivate(EditorColorWell* well);
    // The active well's colour was set from outside: the panel shows it.
    void wellColorDidChange(EditorColorWell* well);

    // The panel's dialog, once it has been opened.
    QColorDialog* dialog() const { return m_dialog; }

    // While `well` (inside `popover`) holds the panel, the panel belongs to the popover: the focus
    // moving to it and clicks on it do not close the popover.
    void keepWithPopover(Popover* popover, EditorColorWell* well);

signals:
    void activeWellChanged(EditorColorWell* well);

private:
    SharedColorPanel() = default;
    void ensureDialog();
    void setActiveWell(EditorColorWell* well);
    // The well that takes the keyboard back when the user closes the panel, if it can.
    QWidget* keyboardTarget() const;

    QPointer<QColorDialog> m_dialog;
    QPointer<EditorColorWell> m_activeWell;
    bool m_showsAlpha = true;
};
