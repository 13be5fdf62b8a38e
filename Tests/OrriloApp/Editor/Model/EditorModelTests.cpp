/*
 * Checks the editor's model types and the defaults of a new EditorState. The first tests pin the
 * raw strings of the tool, alignment and fill enums and their exact round trip, the equality and
 * bullet formatting of text styles, annotation labels and ids, and the background preset table.
 * The EditorState tests build a state through EditorTestContext, then check its starting values,
 * that the selected annotation must be present in the annotation list, and that change signals are
 * gathered into one per event-loop turn.
 */
#include "Editor/Model/EditorAnnotation.h"
#include "Editor/Model/EditorBackgroundPreset.h"
#include "Editor/Model/EditorTextAlignment.h"
#include "Editor/Model/EditorTool.h"
#include "Editor/Model/ShapeFillPreset.h"
#include "EditorTestContext.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(EditorModel, RawValuesAreExactAndInDeclarationOrder)
{
    // The expected strings follow the order allCases yields, so reordering the enum's members
    // fails this test.
    const QStringList tools{QStringLiteral("rectangle"), QStringLiteral("ellipse"), QStringLiteral("line"),
                            QStringLiteral("arrow"),     QStringLiteral("pen"),     QStringLiteral("text"),
                            QStringLiteral("crop")};
    QStringList rawTools;
    for (EditorTool tool : allCases<EditorTool>())
        rawTools.append(toRawValue(tool));
    EXPECT_EQ(rawTools, tools);

    QStringList alignments;
    for (EditorTextAlignment alignment : allCases<EditorTextAlignment>())
        alignments.append(toRawValue(alignment));
    EXPECT_EQ(alignments,
              QStringList({QStringLiteral("leading"), QStringLiteral("center"), QStringLiteral("trailing")}));

    QStringList presets;
    for (ShapeFillPreset preset : allCases<ShapeFillPreset>())
        presets.append(toRawValue(preset));
    EXPECT_EQ(presets, QStringList({QStringLiteral("fill"), QStringLiteral("transparent"), QStringLiteral("noFill")}));

    // Raw values are case-sensitive and take no separators.
    EXPECT_EQ(fromRawValue<EditorTool>(QStringLiteral("rectangle")), EditorTool::rectangle);
    // Matching is exact: a capitalised name gives an empty optional.
    EXPECT_FALSE(fromRawValue<EditorTool>(QStringLiteral("Rectangle")));
    EXPECT_EQ(fromRawValue<ShapeFillPreset>(QStringLiteral("noFill")), ShapeFillPreset::noFill);
    // Each spelling differs from "noFill" only in case or separator, and none is accepted.
    for (const char* other : {"nofill", "NoFill", "no_fill", "no-fill", "no fill"})
        EXPECT_FALSE(fromRawValue<ShapeFillPreset>(QString::fromLatin1(other))) << other;
    // An alignment name from another vocabulary is rejected as well.
    EXPECT_FALSE(fromRawValue<EditorTextAlignment>(QStringLiteral("left")));
}

TEST(EditorModel, TextStylesAreEqualOnlyWhenEveryFieldIs)
{
    const EditorTextStyle base;
    EditorTextStyle larger = base;
    // A change of one millionth in fontSize makes the styles unequal, so the comparison uses no
    // tolerance.
    larger.fontSize = 28.000001;
    EXPECT_NE(base, larger);
    EditorTextStyle bullets = base;
    bullets.usesBullets = true;
    EXPECT_NE(base, bullets);
    EditorTextStyle copy = base;
    // A copy with nothing changed compares equal.
    EXPECT_EQ(base, copy);
}

TEST(EditorModel, BulletsPrefixLinesAndLeaveBlankTextAlone)
{
    EditorTextStyle style;
    style.usesBullets = true;
    // U+2022, the bullet character put in front of lines.
    const QString bullet(QChar(0x2022));
    // Lines with text get the bullet and a space; the empty middle line gets the bullet alone,
    // with no trailing space.
    EXPECT_EQ(style.preparedText(QStringLiteral("one\n\ntwo")),
              bullet + QStringLiteral(" one\n") + bullet + QStringLiteral("\n") + bullet + QStringLiteral(" two"));
    // Text made only of whitespace comes back unchanged, without any bullets.
    EXPECT_EQ(style.preparedText(QStringLiteral(" \n\t")), QStringLiteral(" \n\t"));
    style.usesBullets = false;
    EXPECT_EQ(style.preparedText(QStringLiteral("one\ntwo")), QStringLiteral("one\ntwo"));
}

TEST(EditorModel, LabelNamesToolAndTheIdsFirstSixCharacters)
{
    EditorAnnotation annotation;
    // The label is the tool name, '#', and the id's first six hex digits in upper case, so this id
    // gives "A1B2C3".
    annotation.id = QUuid(QStringLiteral("{a1b2c3d4-0000-4000-8000-000000000000}"));
    annotation.tool = EditorTool::arrow;
    EXPECT_EQ(annotation.label(), QStringLiteral("arrow#A1B2C3"));
    // The static annotationLabel gives the same text as the member label.
    EXPECT_EQ(EditorState::annotationLabel(annotation), QStringLiteral("arrow#A1B2C3"));
    // A copy keeps the id; every new annotation gets its own.
    const EditorAnnotation copy = annotation;
    EXPECT_EQ(copy.id, annotation.id);
    // Two default-constructed annotations differ in id, so each construction makes a fresh one.
    EXPECT_NE(EditorAnnotation().id, EditorAnnotation().id);
    EditorAnnotation text;
    text.tool = EditorTool::text;
    // A fresh id cannot be known in advance, so only the label's form is checked: tool name, '#',
    // six upper-case hex digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^text#[0-9A-F]{6}$")).match(text.label()).hasMatch());
}

TEST(EditorModel, BackgroundPresetsFollowTheTable)
{
    const QList<EditorBackgroundPreset>& presets = EditorBackgroundPreset::all();
    QList<int> ids;
    for (const EditorBackgroundPreset& preset : presets)
        ids.append(preset.id);
    // The ten gradient ids 0 to 9 come first, then the six solid ids from 100, matching the sizes
    // of gradients and solids below.
    EXPECT_EQ(ids, QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 100, 101, 102, 103, 104, 105}));
    EXPECT_EQ(EditorBackgroundPreset::gradients().size(), 10);
    EXPECT_EQ(EditorBackgroundPreset::solids().size(), 6);
    // Every gradient preset has exactly two colours.
    for (const EditorBackgroundPreset& preset : EditorBackgroundPreset::gradients())
        EXPECT_EQ(preset.colors.size(), 2);

    EXPECT_EQ(EditorBackgroundPreset::withID(1).colors.first(), QColor::fromRgbF(0.77f, 0.79f, 0.90f));
    EXPECT_EQ(EditorBackgroundPreset::withID(9).colors.last(), QColor::fromRgbF(0.37f, 0.56f, 0.70f));
    EXPECT_EQ(EditorBackgroundPreset::withID(105).colors, QList<QColor>({QColor(Qt::black)}));
    // An id that names no preset gives the first one.
    EXPECT_EQ(EditorBackgroundPreset::withID(42).id, 0);

    // A preset without colours resolves to two whites.
    const EditorBackgroundPreset colourless{7, {}};
    EXPECT_EQ(colourless.resolvedColors(), QList<QColor>({Qt::white, Qt::white}));
    // A single-colour solid resolves to that colour twice, so solids, gradients and the colourless
    // case all resolve to two colours.
    EXPECT_EQ(EditorBackgroundPreset::withID(103).resolvedColors(),
              QList<QColor>({EditorBackgroundPreset::withID(103).colors.first(),
                             EditorBackgroundPreset::withID(103).colors.first()}));
    EXPECT_EQ(EditorBackgroundPreset::withID(2).resolvedColors(), EditorBackgroundPreset::withID(2).colors);
}

TEST(EditorState, ANewWindowStartsFromTheDefaults)
{
    EditorTestContext context;
    // The state is made for a path whose file is never written; the defaults below need no image.
    const auto state = context.makeState(context.screenshotFolder() + QStringLiteral("/Shot.png"));
    EXPECT_FALSE(state->tool());
    EXPECT_EQ(state->selectedColor(), QColor(Qt::black));
    EXPECT_EQ(state->lineWidth(), 5);
    EXPECT_EQ(state->strokeToolLineWidth(), 5);
    EXPECT_FALSE(state->shapeFillEnabled());
    EXPECT_EQ(state->shapeFillOpacity(), 1.0);
    EXPECT_FALSE(state->backgroundEnabled());
    EXPECT_TRUE(state->backgroundAutoStyleEnabled());
    EXPECT_EQ(state->selectedBackgroundPresetID(), 1);
    EXPECT_EQ(state->canvasPadding(), 44);
    EXPECT_EQ(state->implicitBackgroundAmount(), 0.36);
    EXPECT_TRUE(state->implicitBackgroundEnabled());
    EXPECT_EQ(state->contentCornerRadius(), 0);
    EXPECT_EQ(state->contentShadowAmount(), 0);
    EXPECT_EQ(state->canvasZoom(), 1.0);
    EXPECT_EQ(state->canvasZoomOffset(), QSizeF(0, 0));
    EXPECT_TRUE(state->undoStack().isEmpty());
    EXPECT_TRUE(state->redoStack().isEmpty());
    EXPECT_FALSE(state->selectedAnnotationID());
    EXPECT_TRUE(state->selectedAnnotationIDs().isEmpty());
    EXPECT_TRUE(state->annotations().isEmpty());
    EXPECT_FALSE(state->saveMessage());
    EXPECT_FALSE(state->hostWindowNumber());

    // The draft style's font and size must be entries of the pickers' lists, as the checks after
    // it show.
    const EditorTextStyle draft = state->inlineTextDraftStyle();
    EXPECT_EQ(draft.fontName, QStringLiteral("SF Pro Text"));
    EXPECT_EQ(draft.fontSize, 28);
    EXPECT_FALSE(draft.isBold || draft.isItalic || draft.isStrikethrough || draft.usesBullets);
    EXPECT_EQ(draft.alignment, EditorTextAlignment::leading);
    EXPECT_EQ(EditorState::textFontChoices().first(), draft.fontName);
    EXPECT_TRUE(EditorState::textSizeChoices().contains(draft.fontSize));
    EXPECT_EQ(EditorState::textFontChoices().size(), 10);
    EXPECT_EQ(EditorState::textSizeChoices().size(), 17);
    EXPECT_EQ(EditorState::palette().size(), 9);
    EXPECT_EQ(EditorState::palette().at(6), QColor::fromRgbF(1, 0, 1));
    EXPECT_EQ(EditorState::palette().last(), QColor(Qt::black));

    // Nothing was read or written: the file does not even exist.
    EXPECT_TRUE(context.savedFiles.isEmpty());
}

TEST(EditorState, SelectedAnnotationNamesOnlyAnAnnotationInTheList)
{
    EditorTestContext context;
    const auto state = context.makeState(context.screenshotFolder() + QStringLiteral("/Shot.png"));
    EditorAnnotation kept;
    state->setAnnotations({kept});
    // Both the primary id and the id list are set, so selectedAnnotation has an id to look up.
    state->setSelectedAnnotationID(kept.id);
    state->setSelectedAnnotationIDs({kept.id});
    ASSERT_TRUE(state->selectedAnnotation());
    EXPECT_EQ(state->selectedAnnotation()->id, kept.id);
    // selectedAnnotation looks the id up in the current list, so once the list is empty it returns
    // nothing although no selection was cleared here.
    state->setAnnotations({});
    EXPECT_FALSE(state->selectedAnnotation());
}

TEST(EditorState, AnnouncesChangesOncePerTurn)
{
    EditorTestContext context;
    const auto state = context.makeState(context.screenshotFolder() + QStringLiteral("/Shot.png"));
    int announcements = 0;
    // Counts every emission of changed.
    QObject::connect(state.get(), &EditorState::changed, [&] { ++announcements; });
    state->setCanvasPadding(30);
    state->setSelectedColor(Qt::red);
    state->setPasteCount(3);
    // Three setters in a row emit nothing yet: the announcement waits for the event loop.
    EXPECT_EQ(announcements, 0);
    QCoreApplication::processEvents();
    // One turn of the event loop delivers a single announcement for all three changes.
    EXPECT_EQ(announcements, 1);
    // Writing the value it already has is no change.
    state->setCanvasPadding(30);
    QCoreApplication::processEvents();
    // The unchanged padding queued nothing, so the count stays at one.
    EXPECT_EQ(announcements, 1);
}
