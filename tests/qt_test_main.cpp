// Test entry for the trainer and KR tests: a Qt application on the offscreen platform, so
// that window, socket, thread and dialog tests can create widgets and run event loops. What
// programs remember (QSettings) goes to a folder of the run's own, never the user's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("KR1_STAGE_DIR")) qputenv("KR1_STAGE_DIR", KR1_STAGE_DIR);
    if (qEnvironmentVariableIsEmpty("KR1_SOURCE_DIR")) qputenv("KR1_SOURCE_DIR", KR1_SOURCE_DIR);
    QApplication app(argc, argv);
    const QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
