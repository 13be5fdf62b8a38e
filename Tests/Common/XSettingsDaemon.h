#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// The real xsettingsd as the XSETTINGS manager of a display, with a configuration file of the
// test's own: `configure` writes it, `start` runs the daemon on it, `reload` has the running
// daemon read it again (as after an edit of the user's settings). Ended with the object, by its
// process id.
class XSettingsDaemon
{
public:
    // On the display of `environment` (the test's own by default).
    explicit XSettingsDaemon(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
    ~XSettingsDaemon();

    static bool isInstalled();

    // Lines of xsettingsd's configuration, such as `Net/ThemeName "Adwaita-dark"`.
    bool configure(const QString& lines);
    bool start();
    bool reload();
    void stop();
    QString standardError();

private:
    QTemporaryDir m_folder;
    QProcess m_process;
};
