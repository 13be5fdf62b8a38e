/*
 * Tests for evaluating GTK colour expressions and for finding a theme's window background in its
 * style sheets. Each test walks a table of cases, writes the theme's files into fresh user and
 * system folders through ThemeFolders, and checks the optional colour that comes back, where
 * nullopt means no colour is expected. The last test puts a FIFO, a link to /dev/zero or a 64 MiB
 * sparse file where an imported sheet should be, and expects the search to return without blocking
 * and still use the definition that follows the import.
 */
#include "HostileFiles.h"
#include "OrriloPlatform/Desktop/GtkThemeColors.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Theme folders as GTK searches them: the user's, then the system's.
struct ThemeFolders
{
    // QTemporaryDir removes itself and everything written under it when the struct is destroyed,
    // so no row sees another row's files.
    QTemporaryDir root;
    // Only paths: the struct never creates these folders, so a row that writes nothing leaves no
    // theme installed at all.
    QString user = root.filePath(QStringLiteral("user"));
    QString system = root.filePath(QStringLiteral("system"));

    // The list's order is the search order, so a theme found in both folders is taken from the
    // user's, as the row with #fafafa over #050505 expects.
    QStringList folders() const { return {user, system}; }
    // Rows pass a path that already starts with the theme's folder name, so the file lands inside
    // that theme.
    void write(const QString& folder, const QString& relative, const QByteArray& contents) const
    {
        writeFile(folder + QLatin1Char('/') + relative, contents);
    }
};

} // namespace

TEST(GtkThemeColors, EvaluatesTheColourExpressionsThemesUse)
{
    // Names map to expressions as @define-color lines would give them. loop_a and loop_b refer to
    // each other, so evaluating either can never reach a colour, and the test expects nullopt for
    // it rather than endless recursion.
    const QHash<QString, QString> definitions{
        {QStringLiteral("bg_color"), QStringLiteral("#3b3b3e")},
        {QStringLiteral("theme_bg_color"), QStringLiteral("@bg_color")},
        {QStringLiteral("loop_a"), QStringLiteral("@loop_b")},
        {QStringLiteral("loop_b"), QStringLiteral("shade(@loop_a, 1.1)")},
    };
    const struct
    {
        const char* expression;
        // nullopt marks an expression that must be rejected: an unknown name, a loop, a missing or
        // non-numeric argument, too few channels, or plain text.
        std::optional<QColor> color;
    } cases[] = {
        {"#3b3b3e", QColor(0x3b, 0x3b, 0x3e)},
        {"#fff", QColor(255, 255, 255)},
        {"  @theme_bg_color ", QColor(0x3b, 0x3b, 0x3e)},
        {"rgb(59, 59, 62)", QColor(59, 59, 62)},
        {"rgba(10, 20, 30, 0.5)", QColor(10, 20, 30, 128)},
        {"rgb(100%, 0%, 50%)", QColor(255, 0, 128)},
        {"white", QColor(255, 255, 255)},
        {"mix(#000000, #ffffff, 0.5)", QColor::fromRgbF(0.5f, 0.5f, 0.5f)},
        {"shade(#808080, 0.5)", QColor::fromHslF(0, 0, 0.5 * QColor(0x80, 0x80, 0x80).lightnessF())},
        {"shade(mix(@bg_color, #ffffff, 0.0), 1.0)", QColor(0x3b, 0x3b, 0x3e)},
        {"alpha(#ff0000, 0.5)", QColor(255, 0, 0, 128)},
        {"@missing", std::nullopt},
        {"@loop_a", std::nullopt},
        {"shade(@bg_color)", std::nullopt},
        {"mix(#000, #fff, much)", std::nullopt},
        {"rgb(1, 2)", std::nullopt},
        {"not a colour", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.expression);
        const std::optional<QColor> color = GtkThemeColors::evaluate(QString::fromUtf8(row.expression), definitions);
        // ASSERT_EQ leaves the test at the first mismatch, so the channels below are never read
        // from an empty optional.
        ASSERT_EQ(color.has_value(), row.color.has_value());
        if (color) {
            // A tolerance of 1 per channel absorbs rounding. For example, rgba alpha 0.5 gives 0.5
            // × 255 = 127.5, and rgb(100%, 0%, 50%) gives a blue of 127.5, so either 127 or 128
            // passes.
            EXPECT_NEAR(color->red(), row.color->red(), 1);
            EXPECT_NEAR(color->green(), row.color->green(), 1);
            EXPECT_NEAR(color->blue(), row.color->blue(), 1);
            EXPECT_NEAR(color->alpha(), row.color->alpha(), 1);
        }
    }
}

TEST(GtkThemeColors, TakesTheWindowBackgroundFromTheThemesOwnDefinitions)
{
    const struct
    {
        const char* name;
        // Files of the theme "Test" in the user's folder and the system's: path in the theme, contents.
        QList<QPair<QString, QByteArray>> user;
        QList<QPair<QString, QByteArray>> system;
        // The name handed to windowBackground. The last row passes "../system/Test", which from
        // the user's folder would lead to the system's copy of the theme, and expects no colour
        // for it.
        QString theme = QStringLiteral("Test");
        // The expected background, or nullopt where no definition should be found.
        std::optional<QColor> background;
    } cases[] = {
        {"a dark sheet through its import, as BlackMATE's",
         {},
         {{QStringLiteral("gtk-3.0/gtk.css"), "@import url(\"gtk-main.css\");\n"},
          {QStringLiteral("gtk-3.0/gtk-main.css"),
           "/* @define-color theme_bg_color #ffffff; */\n@define-color bg_color #3b3b3e;\n"
           "@define-color theme_bg_color @bg_color;\n"}},
         QStringLiteral("Test"),
         QColor(0x3b, 0x3b, 0x3e)},
        {"a later definition over an earlier one",
         {},
         {{QStringLiteral("gtk-3.0/gtk.css"), "@define-color theme_bg_color #ffffff;\n@import url('dark.css');\n"},
          {QStringLiteral("gtk-3.0/dark.css"), "@define-color theme_bg_color #101010;"}},
         QStringLiteral("Test"),
         QColor(0x10, 0x10, 0x10)},
        {"bg_color where the sheet names no theme_bg_color",
         {},
         {{QStringLiteral("gtk-3.0/gtk.css"), "@define-color bg_color shade(#202020, 1.0);\n"}},
         QStringLiteral("Test"),
         QColor(0x20, 0x20, 0x20)},
        {"the newest GTK 3 sheet the theme has",
         {},
         {{QStringLiteral("gtk-3.0/gtk.css"), "@define-color theme_bg_color #ffffff;\n"},
          {QStringLiteral("gtk-3.20/gtk.css"), "@define-color theme_bg_color #000000;\n"}},
         QStringLiteral("Test"),
         QColor(0, 0, 0)},
        {"the GTK 2 colour scheme where GTK 3's sheet lies in GTK itself, as Adwaita-dark's",
         {},
         {{QStringLiteral("gtk-3.0/gtk.css"),
           "@import url(\"resource:///org/gtk/libgtk/theme/Adwaita/gtk-contained-dark.css\");\n"},
          {QStringLiteral("gtk-2.0/gtkrc"), "gtk-color-scheme = \"text_color:white\\nbase_color:#232729\"\n"
                                            "gtk-color-scheme = \"fg_color:#eeeeec\\nbg_color:#33393b\"\n"}},
         QStringLiteral("Test"),
         QColor(0x33, 0x39, 0x3b)},
        {"the user's theme over the system's of that name",
         {{QStringLiteral("gtk-3.0/gtk.css"), "@define-color theme_bg_color #fafafa;\n"}},
         {{QStringLiteral("gtk-3.0/gtk.css"), "@define-color theme_bg_color #050505;\n"}},
         QStringLiteral("Test"),
         QColor(0xfa, 0xfa, 0xfa)},
        {"no import from outside the theme",
         {},
         {{QStringLiteral("gtk-3.0/gtk.css"), "@import url(\"../../Other/gtk-3.0/gtk.css\");\n"},
          {QStringLiteral("../Other/gtk-3.0/gtk.css"), "@define-color theme_bg_color #000000;\n"}},
         QStringLiteral("Test"),
         std::nullopt},
        {"an import of itself ends",
         {},
         {{QStringLiteral("gtk-3.0/gtk.css"), "@import url(\"gtk.css\");\n@define-color bg_color #111111;\n"}},
         QStringLiteral("Test"),
         QColor(0x11, 0x11, 0x11)},
        {"a theme without colours",
         {},
         {{QStringLiteral("gtk-3.0/gtk.css"), "window { color: red; }\n"}},
         QStringLiteral("Test"),
         std::nullopt},
        {"a theme that is not installed", {}, {}, QStringLiteral("Test"), std::nullopt},
        {"a name that is a path",
         {},
         {{QStringLiteral("gtk-3.0/gtk.css"), "@define-color theme_bg_color #000000;\n"}},
         QStringLiteral("../system/Test"),
         std::nullopt},
    };
    // Among the rows: a later @define-color overrides an earlier one, a commented-out one is
    // ignored, gtk-3.20 is preferred to gtk-3.0, a GTK 2 gtkrc is used when the GTK 3 sheet only
    // imports a resource, and a sheet importing itself still yields its colour.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // A fresh set of folders for each row.
        ThemeFolders themes;
        // Every file is written under Test/. The path "../Other/gtk-3.0/gtk.css" therefore lands
        // at system/Other/gtk-3.0/gtk.css, beside the theme. That is exactly where the import
        // "../../Other/gtk-3.0/gtk.css" points from Test/gtk-3.0, and the row expects the import
        // to be refused.
        for (const auto& [path, contents] : row.user)
            themes.write(themes.user, QStringLiteral("Test/") + path, contents);
        for (const auto& [path, contents] : row.system)
            themes.write(themes.system, QStringLiteral("Test/") + path, contents);
        const std::optional<QColor> background = GtkThemeColors::windowBackground(row.theme, themes.folders());
        ASSERT_EQ(background.has_value(), row.background.has_value());
        // QColor::rgb() always reports an alpha of 255, so only red, green and blue are compared,
        // and they are compared exactly.
        if (background)
            EXPECT_EQ(background->rgb(), row.background->rgb());
    }
}

// A style sheet that is no file to read, or a huge one, is passed over at once.
TEST(GtkThemeColors, PassesOverSheetsThatAreNoFilesToReadWithoutBlocking)
{
    const struct
    {
        const char* name;
        // Builds the unreadable file at the given path and returns the path that is handed on to
        // returnsWithoutBlocking.
        std::function<QString(const QString& path)> make;
    } cases[] = {
        {"a FIFO", [](const QString& path) { return HostileFiles::fifo(path); }},
        {"a link to /dev/zero", [](const QString& path) { return HostileFiles::linkToDevZero(path); }},
        {"a huge file", [](const QString& path) { return HostileFiles::sparseFile(path, 64LL * 1024 * 1024); }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        ThemeFolders themes;
        // The import comes before the definition, so the search reaches the unreadable sheet first
        // and must pass over it for #222222 to be found.
        themes.write(themes.system, QStringLiteral("Test/gtk-3.0/gtk.css"),
                     "@import url(\"colors.css\");\n@define-color theme_bg_color #222222;\n");
        // The unreadable file takes the place of colors.css, the sheet that gtk.css imports.
        const QString made = row.make(themes.system + QStringLiteral("/Test/gtk-3.0/colors.css"));
        std::optional<QColor> background;
        EXPECT_TRUE(HostileFiles::returnsWithoutBlocking(
            [&] { background = GtkThemeColors::windowBackground(QStringLiteral("Test"), themes.folders()); }, {made}));
        ASSERT_TRUE(background);
        EXPECT_EQ(background->rgb(), QColor(0x22, 0x22, 0x22).rgb());
    }
}
