/*
 * Holds the island's presentation values as plain fields with getters. Each setter goes through
 * one template that stores the value and then emits the matching signal, picked by member-function
 * pointer, with the new value as its argument.
 */
#pragma once

#include "UI/Island/IslandAppearanceStyle.h"

#include <QObject>
#include <QString>

// What the island's views show beyond the library and the settings: the countdown of the close
// control, the palette, rename requests and whether the screenshot folder can be read. The island
// controller is its only writer; every assignment announces the new value, changed or not.
class IslandOverlayPresentationState : public QObject
{
    Q_OBJECT

public:
    explicit IslandOverlayPresentationState(QObject* parent = nullptr) : QObject(parent) {}

    double dismissProgress() const { return m_dismissProgress; }
    bool showDismissProgress() const { return m_showDismissProgress; }
    IslandAppearanceStyle appearanceStyle() const { return m_appearanceStyle; }
    bool increaseContrast() const { return m_increaseContrast; }
    int renameRequestToken() const { return m_renameRequestToken; }
    bool screenshotFolderReadable() const { return m_screenshotFolderReadable; }
    QString screenshotFolderPath() const { return m_screenshotFolderPath; }

    // The countdown's fraction. The controller sets 1.0 both when a countdown starts and when it
    // stops, so a hidden countdown is left full.
    void setDismissProgress(double value) { assign(m_dismissProgress, value, &S::dismissProgressChanged); }
    void setShowDismissProgress(bool value) { assign(m_showDismissProgress, value, &S::showDismissProgressChanged); }
    void setAppearanceStyle(IslandAppearanceStyle value)
    {
        assign(m_appearanceStyle, value, &S::appearanceStyleChanged);
    }
    void setIncreaseContrast(bool value) { assign(m_increaseContrast, value, &S::increaseContrastChanged); }
    // Each emission makes the root view refresh, and the token's value is handed to the file-name
    // row as part of its inputs.
    void setRenameRequestToken(int value) { assign(m_renameRequestToken, value, &S::renameRequestTokenChanged); }
    void setScreenshotFolderReadable(bool value)
    {
        assign(m_screenshotFolderReadable, value, &S::screenshotFolderReadableChanged);
    }
    void setScreenshotFolderPath(const QString& value)
    {
        assign(m_screenshotFolderPath, value, &S::screenshotFolderPathChanged);
    }

signals:
    void dismissProgressChanged(double newValue);
    void showDismissProgressChanged(bool newValue);
    void appearanceStyleChanged(IslandAppearanceStyle newValue);
    void increaseContrastChanged(bool newValue);
    void renameRequestTokenChanged(int newValue);
    void screenshotFolderReadableChanged(bool newValue);
    void screenshotFolderPathChanged(const QString& newValue);

private:
    using S = IslandOverlayPresentationState;

    // The field is written before the signal, so a slot that reads the getter sees the new value.
    // Values are never compared, so an equal value still notifies.
    template <typename T, typename Signal>
    void assign(T& field, const T& value, Signal signal)
    {
        field = value;
        emit(this->*signal)(value);
    }

    // These defaults match what stopping the countdown restores: full progress, not shown.
    double m_dismissProgress = 1.0;
    bool m_showDismissProgress = false;
    IslandAppearanceStyle m_appearanceStyle = IslandAppearanceStyle::light;
    bool m_increaseContrast = false;
    int m_renameRequestToken = 0;
    // Starts readable, so an empty library asks for folder access only once the controller reports
    // the folder unreadable.
    bool m_screenshotFolderReadable = true;
    QString m_screenshotFolderPath;
};
