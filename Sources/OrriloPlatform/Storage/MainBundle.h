#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

// The application bundle: a folder "<Name>.app" holding Contents/MacOS/<executable> and
// Contents/Info.plist. An executable started outside such a folder has its own folder as bundle
// path and only the information compiled into the build.
class MainBundle
{
public:
    MainBundle(QString bundlePath, QString executablePath, QVariantMap infoDictionary);

    static const MainBundle& main();
    // Reads the bundle around an executable path.
    static MainBundle forExecutable(const QString& executablePath);
    // The values the build was configured with.
    static QVariantMap compiledInInfoDictionary();

    QString bundlePath() const { return m_bundlePath; }
    QString executablePath() const { return m_executablePath; }
    QString executableName() const;
    // Last path component's extension: "app" for a real bundle.
    QString pathExtension() const;
    QVariantMap infoDictionary() const { return m_info; }
    std::optional<QVariant> object(const QString& infoKey) const;
    QString bundleIdentifier() const;

private:
    QString m_bundlePath;
    QString m_executablePath;
    QVariantMap m_info;
};
