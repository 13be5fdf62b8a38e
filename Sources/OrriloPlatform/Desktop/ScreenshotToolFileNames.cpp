#include "OrriloPlatform/Desktop/ScreenshotToolFileNames.h"

namespace {

const QString gnomeDateTime = QStringLiteral("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}-[0-9]{2}-[0-9]{2}");
const QString xfceDateTime = QStringLiteral("[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}-[0-9]{2}-[0-9]{2}");

// A printf template of the tool's made a pattern: its text literally, "%s" the time stamp, "%d" a
// number, and a final ".%s" or ".png" (the extension) left out. Empty when the template has no "%s".
QString patternFromTemplate(QString text, const QString& dateTime)
{
    static const QRegularExpression extension(QStringLiteral("\\.(%([0-9]+\\$)?s|png)$"));
    static const QRegularExpression placeholder(QStringLiteral("%([0-9]+\\$)?([sd])"));
    text.remove(extension);
    QString pattern;
    qsizetype last = 0;
    bool hasTime = false;
    auto match = placeholder.globalMatch(text);
    while (match.hasNext()) {
        const QRegularExpressionMatch found = match.next();
        pattern += QRegularExpression::escape(text.mid(last, found.capturedStart() - last));
        if (found.captured(2) == QLatin1String("s")) {
            pattern += dateTime;
            hasTime = true;
        } else {
            pattern += QStringLiteral("[0-9]+");
        }
        last = found.capturedEnd();
    }
    pattern += QRegularExpression::escape(text.mid(last));
    return hasTime ? pattern : QString();
}

} // namespace

ScreenshotToolFileNames::ScreenshotToolFileNames(const ToolTranslations::Translator& translate)
{
    // Names no tool translates.
    const QStringList fixed{
        // Spectacle: "Screenshot_%Y%M%D_%H%m%S", a taken name gets "-1", "-2", ...
        QStringLiteral("Screenshot_[0-9]{8}_[0-9]{6}(-[0-9]+)?"),
        // Flameshot: "%F_%H-%M", then "_1", "_2", ...
        QStringLiteral("[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}-[0-9]{2}(_[0-9]+)?"),
        // scrot: "%Y-%m-%d-%H%M%S_$wx$h_scrot", then "_000", "_001", ...
        QStringLiteral("[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6}_[0-9]+x[0-9]+_scrot(_[0-9]{3})?"),
    };
    for (const QString& pattern : fixed)
        m_patterns.append(QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                                             QRegularExpression::CaseInsensitiveOption));
    addTranslated([](const char*, const char* message) { return QString::fromUtf8(message); });
    if (translate)
        addTranslated(translate);
}

void ScreenshotToolFileNames::addTranslated(const ToolTranslations::Translator& translate)
{
    const QStringList patterns{
        // gnome-screenshot, and its name for a taken one.
        patternFromTemplate(translate("gnome-screenshot", "Screenshot from %s.%s"), gnomeDateTime),
        patternFromTemplate(translate("gnome-screenshot", "Screenshot from %s - %d.%s"), gnomeDateTime),
        // mate-screenshot's save dialog, and its name for a taken one.
        patternFromTemplate(translate("mate-utils", "Screenshot at %s.png"), gnomeDateTime),
        patternFromTemplate(translate("mate-utils", "Screenshot at %s - %d.png"), gnomeDateTime),
        // GNOME Shell, with "-1", "-2", ... for a taken name.
        [&] {
            const QString name = patternFromTemplate(translate("gnome-shell", "Screenshot from %s"), gnomeDateTime);
            return name.isEmpty() ? name : name + QStringLiteral("(-[0-9]+)?");
        }(),
        // xfce4-screenshooter: its word for a screenshot and the time, then "-2", "-3", ...
        QRegularExpression::escape(translate("xfce4-screenshooter", "Screenshot")) + QLatin1Char('_') + xfceDateTime
            + QStringLiteral("(-[0-9]+)?"),
    };
    for (const QString& pattern : patterns) {
        if (pattern.isEmpty())
            continue;
        QRegularExpression expression(QRegularExpression::anchoredPattern(pattern),
                                      QRegularExpression::CaseInsensitiveOption);
        if (expression.isValid() && !m_patterns.contains(expression))
            m_patterns.append(expression);
    }
}

const ScreenshotToolFileNames& ScreenshotToolFileNames::forUserLanguage()
{
    static const ScreenshotToolFileNames names(ToolTranslations::system());
    return names;
}

bool ScreenshotToolFileNames::matches(const QString& baseName) const
{
    for (const QRegularExpression& pattern : m_patterns) {
        if (pattern.match(baseName).hasMatch())
            return true;
    }
    return false;
}
