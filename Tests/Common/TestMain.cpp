#include "ImageDecoderPlugins.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Test discovery runs without the test's environment: default to the offscreen platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // No test ever sees the real home folder.
    TestEnvironment::isolateProcess();
    QApplication application(argc, argv);
    ImageDecoderPlugins::setFolder(QStringLiteral(ORRILO_DECODER_PLUGIN_DIR));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
