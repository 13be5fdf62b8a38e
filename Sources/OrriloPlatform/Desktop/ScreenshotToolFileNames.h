#pragma once

#include "OrriloPlatform/Desktop/ToolTranslations.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

// The names the desktop's screenshot tools give the files they save, without the extension:
// gnome-screenshot and GNOME Shell ("Screenshot from 2026-12-15 04-36-39"), mate-screenshot
// ("Screenshot at 2026-12-15 04-36-39"), Spectacle
// ("Screenshot_20261215_043639"), xfce4-screenshooter ("Screenshot_2026-12-15_04-36-39"), Flameshot
// ("2026-12-15_04-36") and scrot ("2026-12-15-043639_1024x768_scrot"), each with the suffix the
// tool adds when the name is taken. Names are known in English and, where a tool's translations are
// installed, in the user's language, as the tool itself translates them.
class ScreenshotToolFileNames
{
public:
    explicit ScreenshotToolFileNames(const ToolTranslations::Translator& translate);
    // The user's language, through the installed translations; built once, then shared by all threads.
    static const ScreenshotToolFileNames& forUserLanguage();

    // Whether a file name without its extension is one of these names as a whole.
    bool matches(const QString& baseName) const;

private:
    void addTranslated(const ToolTranslations::Translator& translate);

    QList<QRegularExpression> m_patterns;
};
