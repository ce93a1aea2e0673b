// Test entry for the trainer and KR tests: a Qt application on the offscreen platform, so
// that window, socket, thread and dialog tests can create widgets and run event loops.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("KR1_STAGE_DIR")) qputenv("KR1_STAGE_DIR", KR1_STAGE_DIR);
    if (qEnvironmentVariableIsEmpty("KR1_SOURCE_DIR")) qputenv("KR1_SOURCE_DIR", KR1_SOURCE_DIR);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
