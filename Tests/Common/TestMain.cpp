#include "LoopbackOnlyNetwork.h"
#include "OrriloPlatform/Imaging/ImageDecoderPlugins.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <iostream>

namespace {

// Fails the test during which a request went to a host other than this machine.
class LoopbackOnlyCheck : public ::testing::EmptyTestEventListener
{
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        for (const QUrl& url : LoopbackOnlyNetwork::takeAttempts())
            ADD_FAILURE() << "A request went to " << url.toString().toStdString()
                          << ": tests reach only servers on 127.0.0.1.";
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Test discovery runs without the test's environment: default to the offscreen platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // No test ever sees the real home folder or reaches another machine.
    TestEnvironment::isolateProcess();
    QApplication application(argc, argv);
    LoopbackOnlyNetwork::install();
    ImageDecoderPlugins::setFolder(QStringLiteral(ORRILO_DECODER_PLUGIN_DIR));
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new LoopbackOnlyCheck);
    const int result = RUN_ALL_TESTS();
    // A request made after the last test ended.
    const QList<QUrl> late = LoopbackOnlyNetwork::takeAttempts();
    for (const QUrl& url : late)
        std::cerr << "A request went to " << url.toString().toStdString() << " after the tests.\n";
    return late.isEmpty() ? result : 1;
}
