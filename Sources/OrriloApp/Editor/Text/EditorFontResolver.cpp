#include "Editor/Text/EditorFontResolver.h"

#include <QFontDatabase>
#include <QSet>
#include <QStringList>

namespace EditorFontResolver {

bool isInstalled(const QString& fontName)
{
    // A QFont of an unknown family silently falls back to another one: ask the database instead.
    static const QSet<QString> families = [] {
        const QStringList list = QFontDatabase::families();
        return QSet<QString>(list.cbegin(), list.cend());
    }();
    return !fontName.isEmpty() && families.contains(fontName);
}

QFont font(const EditorTextStyle& style)
{
    QFont font =
        isInstalled(style.fontName) ? QFont(style.fontName) : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setWeight(style.isBold ? QFont::Bold : QFont::Normal);
    font.setItalic(style.isItalic);
    font.setPointSizeF(style.fontSize > 0 ? style.fontSize : 1);
    font.setHintingPreference(QFont::PreferNoHinting);
    // Text is drawn into images as well as on screen: no colour fringes.
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    return font;
}

} // namespace EditorFontResolver
