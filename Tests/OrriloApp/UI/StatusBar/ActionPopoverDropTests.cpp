/*
 * Tests dropping files on the editor card of the status menu popover. They check how
 * StatusMenuPopoverView::decodeFileURL turns dropped values of various types into local file URLs,
 * and which entries of a URI list lead to editorWithDropRequested. They also check how the card's
 * highlight and subtitle follow a drag. DropFixture builds a view and records every path the
 * signal carries; its drop sends a drag-enter and then a drop to the card, in the order a real
 * drag does.
 */
#include "UI/StatusBar/ActionCard.h"
#include "UI/StatusBar/StatusMenuPopoverView.h"

#include <QApplication>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct DropFixture
{
    QStringList opened;
    StatusMenuPopoverView view{QStringLiteral("Orrilo")};
    // The lambda captures `this`, so a fixture must stay where it was built for as long as the
    // connection lives.
    QMetaObject::Connection recording = QObject::connect(&view, &StatusMenuPopoverView::editorWithDropRequested,
                                                         [this](const QString& path) { opened << path; });

    // Drops raw URI-list text on the editor card; returns whether the drop was accepted.
    bool drop(const QByteArray& uriList)
    {
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"), uriList);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        // The enter comes first, as in a real drag, and the drop then goes to the same card.
        QApplication::sendEvent(view.editorCard(), &enter);
        QDropEvent dropEvent(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(view.editorCard(), &dropEvent);
        // Runs pending events, so work the view queues during the drop has happened before the
        // caller checks anything.
        QApplication::processEvents();
        return dropEvent.isAccepted();
    }
};

} // namespace

TEST(ActionPopoverDrop, DecodesLoadedItemsOfEveryKind)
{
    using View = StatusMenuPopoverView;
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/a b.png"));
    // A QUrl, trimmed and percent-encoded text, raw bytes and a bare local path all decode to the
    // same URL for "/tmp/a b.png".
    EXPECT_EQ(View::decodeFileURL(QVariant(file)), file);
    EXPECT_EQ(View::decodeFileURL(QVariant(QStringLiteral(" file:///tmp/a%20b.png\n"))), file);
    EXPECT_EQ(View::decodeFileURL(QVariant(QByteArray("file:///tmp/a%20b.png"))), file);
    EXPECT_EQ(View::decodeFileURL(QVariant(QStringLiteral("  /tmp/a b.png "))), file);
    EXPECT_EQ(View::decodeFileURL(QVariant(QByteArray("\xff\xfe/tmp/x.png"))), std::nullopt);
    // A web scheme, text that is not a URL, a non-text variant and an empty variant all give no
    // result.
    EXPECT_EQ(View::decodeFileURL(QVariant(QStringLiteral("https://example.org/x.png"))), std::nullopt);
    EXPECT_EQ(View::decodeFileURL(QVariant(QStringLiteral("not a url"))), std::nullopt);
    EXPECT_EQ(View::decodeFileURL(QVariant(42)), std::nullopt);
    EXPECT_EQ(View::decodeFileURL(QVariant()), std::nullopt);
}

TEST(ActionPopoverDrop, OpensOnlyTheFirstFileURLWithAnImageExtension)
{
    DropFixture fixture;
    // Two CRLF-separated entries; only the first is opened, and its upper-case extension shows the
    // check ignores case.
    EXPECT_TRUE(fixture.drop("file:///tmp/Shot.JPG\r\nfile:///tmp/second.png\r\n"));
    // Waited for, since the opening can arrive after the drop has returned.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fixture.opened.isEmpty(); }, 1000));
    EXPECT_EQ(fixture.opened, QStringList{QStringLiteral("/tmp/Shot.JPG")});
    // Once the drop is over, the card is no longer the drop target.
    EXPECT_FALSE(fixture.view.isEditorDropTargeted());

    // Accepted but opening nothing: the other image types and a file without an extension.
    fixture.opened.clear();
    for (const QByteArray& item : {QByteArray("file:///tmp/a.tif"), QByteArray("file:///tmp/a.gif"),
                                   QByteArray("file:///tmp/a.webp"), QByteArray("file:///tmp/folder")})
        EXPECT_TRUE(fixture.drop(item)) << item.constData();
    // Refused: no entry is a file URL.
    EXPECT_FALSE(fixture.drop("https://example.org/shot.png\r\n"));
    // A line starting with # is a comment in a URI list, so the list holds no entries.
    EXPECT_FALSE(fixture.drop("# only a comment\r\n"));
    // A web URL first and a file second: the file is the first provider that carries a file URL.
    EXPECT_TRUE(fixture.drop("https://example.org/a.png\r\nfile:///tmp/b.pdf\r\n"));
    QApplication::processEvents();
    // The list was cleared before the earlier drops, none of which opened anything, so it holds
    // only this path.
    EXPECT_EQ(fixture.opened, QStringList{QStringLiteral("/tmp/b.pdf")});
}

TEST(ActionPopoverDrop, TheCardHighlightsWhileAFileDragIsOverIt)
{
    DropFixture fixture;
    ActionCard* card = fixture.view.editorCard();
    // The idle subtitle, which changes while a file drag is over the card.
    EXPECT_EQ(card->subtitle(), QStringLiteral("Open editor or drop an image"));
    QMimeData files;
    // setUrls fills the URI-list format, the same one the raw drops above use.
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.png"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, {});
    QApplication::sendEvent(card, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(card->isHighlighted());
    EXPECT_EQ(card->subtitle(), QStringLiteral("Drop image to edit now"));
    // Leaving the card restores its plain state.
    QDragLeaveEvent leave;
    QApplication::sendEvent(card, &leave);
    EXPECT_FALSE(card->isHighlighted());

    QMimeData text;
    // Plain text that names a path carries no URL list, so the card refuses it and stays plain.
    text.setText(QStringLiteral("/tmp/a.png"));
    QDragEnterEvent textEnter(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(card, &textEnter);
    EXPECT_FALSE(textEnter.isAccepted());
    EXPECT_FALSE(card->isHighlighted());
}
