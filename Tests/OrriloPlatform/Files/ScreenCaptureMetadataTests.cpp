/*
 * Checks that ScreenCaptureMetadata reads and writes a screen-capture flag kept in a user extended
 * attribute. The fixture writes a PNG in a scratch folder and probes with setxattr, skipping when
 * the file system keeps no user attributes. setRaw then stores exact bytes, so the reader's
 * parsing can be tried on values its own writer never makes.
 */
#include "OrriloPlatform/Files/ScreenCaptureMetadata.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/xattr.h>

namespace {

constexpr char attributeName[] = "user.kMDItemIsScreenCapture";

// Temporary file systems may refuse user attributes: work below the build tree.
class ScreenCaptureMetadataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        file = writeFile(m_folder.filePath(QStringLiteral("Screenshot 2024-05-01 at 10.15.30.png")), "png");
        // The probe uses an attribute of another name, so the attribute under test is still absent
        // for the first check.
        if (::setxattr(QFile::encodeName(file).constData(), "user.orrilo.probe", "1", 1, 0) != 0) {
            if (errno == ENOTSUP)
                GTEST_SKIP() << "this file system keeps no user attributes";
            FAIL() << "setxattr: " << std::strerror(errno);
        }
    }

    bool setRaw(const QByteArray& value)
    {
        return ::setxattr(QFile::encodeName(file).constData(), attributeName, value.constData(), size_t(value.size()),
                          0)
               == 0;
    }

    QTemporaryDir m_folder{QStringLiteral(ORRILO_TEST_SCRATCH_DIR "/screen-capture-metadata-XXXXXX")};
    QString file;
};

} // namespace

TEST_F(ScreenCaptureMetadataTest, AttributeValuesAreReadLeniently)
{
    // Case is ignored, as are surrounding whitespace and a single trailing NUL. Anything else is
    // neither true nor false, including an empty value, "truest", and 200 ones.
    const struct
    {
        QByteArray value;
        std::optional<bool> expected;
    } cases[] = {
        {"1", true},
        {"true", true},
        {" TRUE\n", true},
        {"True", true},
        {QByteArray("1\0", 2), true},
        {"0", false},
        {"false", false},
        {"\tFalse ", false},
        {"", std::nullopt},
        {"yes", std::nullopt},
        {"2", std::nullopt},
        {"truest", std::nullopt},
        {QByteArray(200, '1'), std::nullopt},
    };
    // Before any value is set, the attribute is absent, and that reads as unknown.
    EXPECT_EQ(ScreenCaptureMetadata::isScreenCapture(file), std::nullopt);
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.value.toStdString());
        ASSERT_TRUE(setRaw(testCase.value));
        EXPECT_EQ(ScreenCaptureMetadata::isScreenCapture(file), testCase.expected);
    }
}

TEST_F(ScreenCaptureMetadataTest, WrittenValuesReadBack)
{
    ASSERT_TRUE(ScreenCaptureMetadata::setScreenCapture(file, true));
    EXPECT_EQ(ScreenCaptureMetadata::isScreenCapture(file), true);
    ASSERT_TRUE(ScreenCaptureMetadata::setScreenCapture(file, false));
    EXPECT_EQ(ScreenCaptureMetadata::isScreenCapture(file), false);

    // A file that is not there can be neither written nor read.
    const QString missing = file + QStringLiteral(".missing");
    EXPECT_FALSE(ScreenCaptureMetadata::setScreenCapture(missing, true));
    EXPECT_EQ(ScreenCaptureMetadata::isScreenCapture(missing), std::nullopt);
}
