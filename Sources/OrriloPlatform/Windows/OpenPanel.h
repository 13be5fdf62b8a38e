#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Modal choosers for a folder or a file. Tests replace the chooser through setChooserForTesting.
class OpenPanel
{
public:
    struct Request
    {
        bool choosesFolders = false;
        QString title;
        QString message;
        QString prompt;
        QStringList allowedExtensions; // files only; empty: any file
        QString startFolder;           // empty: the home folder
    };
    using Chooser = std::function<std::optional<QString>(const Request&)>;

    // The chosen path, or none when the user cancelled.
    static std::optional<QString> run(const Request& request);
    static void setChooserForTesting(Chooser chooser);
};
