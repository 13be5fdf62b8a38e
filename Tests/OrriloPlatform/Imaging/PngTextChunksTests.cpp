/*
 * Checks PngTextChunks::read against hand-built files. png() splits a real one-pixel PNG from
 * QImage after its IHDR and before its IEND, and puts chunks made by chunk() and text() either
 * ahead of or behind the image data. The first test runs a table of byte layouts and compares the
 * whole returned hash. The second covers the read's byte limit, a chunk whose length claims more
 * than the file holds, a FIFO and a missing path, and each of these must give an empty hash.
 */
#include "OrriloPlatform/Imaging/PngTextChunks.h"
#include "TestEnvironment.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QtEndian>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QByteArray chunk(const QByteArray& type, const QByteArray& data)
{
    // The length field counts only the data, not the type or the checksum. For text("Software",
    // "gnome-screenshot") it is 8 + 1 + 16 = 25, written big-endian.
    QByteArray bytes(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), bytes.data());
    bytes += type + data;
    // The reader does not check the checksum.
    return bytes + QByteArray(4, '\0');
}

// A real one-pixel PNG with `before` chunks ahead of its image data and `after` ones behind it.
QByteArray png(const QList<QByteArray>& before, const QList<QByteArray>& after = {})
{
    QImage image(1, 1, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Signature, then IHDR (8 + 13 + 4 bytes); the rest is image data and the end.
    const qsizetype header = 8 + 25;
    // The last 12 bytes are IEND: 4 of length, 4 of type, no data and 4 of checksum. So `after`
    // lands between the image data and IEND, and every offset here relies on Qt writing IHDR first
    // and IEND last.
    return encoded.left(header) + before.join() + encoded.mid(header, encoded.size() - header - 12) + after.join()
           + encoded.right(12);
}

QByteArray text(const char* keyword, const char* value) { return chunk("tEXt", QByteArray(keyword) + '\0' + value); }

} // namespace

TEST(PngTextChunks, ReadsTheTextBeforeTheImageData)
{
    TestEnvironment environment;
    QImage withText(4, 4, QImage::Format_RGB32);
    withText.fill(Qt::black);
    withText.setText(QStringLiteral("Software"), QStringLiteral("gnome-screenshot"));
    const QString saved = environment.path(QStringLiteral("qt.png"));
    ASSERT_TRUE(withText.save(saved));

    // Layout: keyword, NUL, compression flag 0, method 0, language tag, NUL, translated keyword,
    // NUL, then UTF-8 text. The expected entry uses the plain keyword.
    const QByteArray international =
        chunk("iTXt", QByteArray("Title") + '\0' + '\0' + '\0' + "de" + '\0' + "Titel" + '\0'
                          + "Gr\xc3\xbc\xc3\x9f"
                            "e");
    // Flag 1 marks the text as compressed. qCompress puts a four-byte length ahead of the zlib
    // stream, and mid(4) drops it. The expected hash has no Author entry, so compressed iTXt is
    // skipped.
    const QByteArray compressed =
        chunk("iTXt", QByteArray("Author") + '\0' + '\1' + '\0' + '\0' + '\0' + qCompress("x").mid(4));
    // In the tEXt case the single byte above 0x7f becomes one character, so tEXt is read as
    // Latin-1. 'cut short' keeps 40 bytes: the 33 of the signature and IHDR plus only 7 bytes of
    // the text chunk.
    const struct
    {
        const char* name;
        QByteArray bytes;
        QHash<QString, QString> entries;
    } cases[] = {
        {"tEXt",
         png({text("Software", "gnome-screenshot"), text("Comment", "caf\xe9")}),
         {{QStringLiteral("Software"), QStringLiteral("gnome-screenshot")},
          {QStringLiteral("Comment"), QStringLiteral("caf\u00e9")}}},
        {"uncompressed iTXt only",
         png({international, compressed}),
         {{QStringLiteral("Title"), QStringLiteral("Gr\u00fc\u00dfe")}}},
        {"text behind the image data", png({}, {text("Software", "gnome-screenshot")}), {}},
        {"no keyword", png({text("", "gnome-screenshot")}), {}},
        {"no PNG", QByteArray("GIF89a") + QByteArray(64, '\0'), {}},
        {"cut short", png({text("Software", "gnome-screenshot")}).left(40), {}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const QString path = writeFile(environment.path(QStringLiteral("case.png")), testCase.bytes);
        EXPECT_EQ(PngTextChunks::read(path), testCase.entries);
    }
    EXPECT_EQ(PngTextChunks::read(saved).value(QStringLiteral("Software")), QStringLiteral("gnome-screenshot"));
}

TEST(PngTextChunks, ReadsNoMoreThanItsLimitAndNothingThatIsNoFile)
{
    TestEnvironment environment;
    // A huge chunk ahead of the text: the text lies beyond the limit and is not reached.
    const QByteArray padding = chunk("zzZz", QByteArray(200 * 1024, 'p'));
    const QString far =
        writeFile(environment.path(QStringLiteral("far.png")), png({padding, text("Software", "gnome-screenshot")}));
    EXPECT_TRUE(PngTextChunks::read(far).isEmpty());
    EXPECT_EQ(PngTextChunks::read(far, 512 * 1024).value(QStringLiteral("Software")),
              QStringLiteral("gnome-screenshot"));
    // A chunk that claims 4 GB ends the reading.
    QByteArray lying = png({text("Software", "gnome-screenshot")});
    // Offset 33 is right after IHDR, so this oversized chunk is read first and hides the real text
    // behind it.
    lying.insert(33, QByteArray("\xff\xff\xff\xf0tEXt", 8));
    EXPECT_TRUE(PngTextChunks::read(writeFile(environment.path(QStringLiteral("lying.png")), lying)).isEmpty());

    // A FIFO named like a screenshot is refused at once instead of blocking the caller.
    const QString fifo = environment.path(QStringLiteral("Screenshot from 2026-12-15 04-36-39.png"));
    // Opening a FIFO for reading blocks until a writer appears, so a reader that opened it would
    // hang this test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_TRUE(PngTextChunks::read(fifo).isEmpty());
    EXPECT_TRUE(PngTextChunks::read(environment.path(QStringLiteral("missing.png"))).isEmpty());
}
