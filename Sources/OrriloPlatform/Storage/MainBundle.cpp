/*
 * Describes the running application's bundle by walking up from the executable.
 * "<x>.app/Contents/MacOS/<exe>" gives the bundle folder and its Info.plist; any other layout uses
 * the executable's own folder and the values compiled into the build. main resolves the real
 * executable once and caches the result for the process.
 */
#include "OrriloPlatform/Storage/MainBundle.h"

#include "OrriloPlatform/Files/RegularFile.h"
#include "OrriloPlatform/Storage/PropertyListSerialization.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifndef ORRILO_BUNDLE_IDENTIFIER
// Build defaults; a compiler definition of the same name overrides each one.
#define ORRILO_BUNDLE_IDENTIFIER "app.orrilo.Orrilo"
#endif
#ifndef ORRILO_BUNDLE_NAME
#define ORRILO_BUNDLE_NAME "Orrilo"
#endif
#ifndef ORRILO_DISPLAY_NAME
#define ORRILO_DISPLAY_NAME "Orrilo"
#endif
#ifndef ORRILO_SHORT_VERSION
#define ORRILO_SHORT_VERSION "1.0.0"
#endif
#ifndef ORRILO_INFO_API_BASE_URL
// An empty base URL means no OrriloAPIBaseURL key is added.
#define ORRILO_INFO_API_BASE_URL ""
#endif

namespace {

constexpr qint64 maximumInfoPlistSize = 1024 * 1024;

} // namespace

MainBundle::MainBundle(QString bundlePath, QString executablePath, QVariantMap infoDictionary)
    : m_bundlePath(std::move(bundlePath)), m_executablePath(std::move(executablePath)),
      m_info(std::move(infoDictionary))
{
}

QVariantMap MainBundle::compiledInInfoDictionary()
{
    QVariantMap info{
        {QStringLiteral("CFBundleIdentifier"), QStringLiteral(ORRILO_BUNDLE_IDENTIFIER)},
        {QStringLiteral("CFBundleName"), QStringLiteral(ORRILO_BUNDLE_NAME)},
        {QStringLiteral("CFBundleDisplayName"), QStringLiteral(ORRILO_DISPLAY_NAME)},
        {QStringLiteral("CFBundleShortVersionString"), QStringLiteral(ORRILO_SHORT_VERSION)},
    };
    const QString apiBase = QStringLiteral(ORRILO_INFO_API_BASE_URL);
    if (!apiBase.isEmpty())
        info.insert(QStringLiteral("OrriloAPIBaseURL"), apiBase);
    return info;
}

MainBundle MainBundle::forExecutable(const QString& executablePath)
{
    const QFileInfo executable(executablePath);
    const QDir macOSFolder = executable.absoluteDir();
    QDir contents = macOSFolder;
    // contents moves up one level only when the folder is "MacOS", because of the short-circuit; a
    // non-empty result needs ".../Contents/MacOS/<exe>".
    const bool inBundleLayout = macOSFolder.dirName() == QLatin1String("MacOS") && contents.cdUp()
                                && contents.dirName() == QLatin1String("Contents");
    if (inBundleLayout) {
        QDir bundle = contents;
        bundle.cdUp();
        // The parent of Contents must end in ".app", or else the fallback below is used.
        if (bundle.dirName().endsWith(QLatin1String(".app"))) {
            QVariantMap info;
            const RegularFile::ReadResult plist =
                RegularFile::read(contents.filePath(QStringLiteral("Info.plist")), maximumInfoPlistSize);
            if (plist) {
                const auto root = PropertyListSerialization::read(*plist.contents);
                if (root && root->typeId() == QMetaType::QVariantMap)
                    info = root->toMap();
            }
            // If the plist is missing, unreadable, not a dictionary or an empty dictionary, the
            // compiled-in values are used in its place and are not merged with it.
            if (info.isEmpty())
                info = compiledInInfoDictionary();
            return MainBundle(bundle.absolutePath(), executable.absoluteFilePath(), info);
        }
    }
    // Outside a bundle, the bundle path is the executable's folder, so pathExtension is empty
    // unless that folder's name has one.
    return MainBundle(macOSFolder.absolutePath(), executable.absoluteFilePath(), compiledInInfoDictionary());
}

const MainBundle& MainBundle::main()
{
    // canonicalFilePath resolves the /proc/self/exe link to the real executable, so a symlinked
    // launcher still finds its bundle; the result is computed once.
    static const MainBundle bundle = forExecutable(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    return bundle;
}

QString MainBundle::executableName() const { return QFileInfo(m_executablePath).fileName(); }

QString MainBundle::pathExtension() const
{
    const QString name = QFileInfo(m_bundlePath).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "Orrilo.app" gives "app", "a.b.app" gives "app", and a name with no dot or only a leading
    // dot gives empty.
    return dot <= 0 ? QString() : name.mid(dot + 1);
}

std::optional<QVariant> MainBundle::object(const QString& infoKey) const
{
    auto it = m_info.constFind(infoKey);
    if (it == m_info.cend())
        return std::nullopt;
    return *it;
}

QString MainBundle::bundleIdentifier() const
{
    const auto value = object(QStringLiteral("CFBundleIdentifier"));
    // A missing or non-string identifier reads as empty.
    return value && value->typeId() == QMetaType::QString ? value->toString() : QString();
}
