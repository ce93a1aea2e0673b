#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/files.h"
#include "common/user_workdir.h"

namespace common {
namespace {

void Put(const QString& file, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(file).path());
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
}

// An installed trainer's user tree (working folder bin/) beside its installed data, the
// pictures and help texts shared from the data.
class SharedDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        Put(data() + "/Img/Photo/lamp_A.bmp", "BM-installed");
        Put(data() + "/help/UAS_CHECK.txt", "help");
        Put(data() + "/Recycling/UUV2.txt", "1\r\n");
        Put(work() + "/Img/own.bmp", "BM-own");
        QDir().mkpath(work() + "/bin");
        saved = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(work() + "/bin"));
        SetSharedDataFolders(work(), data(), {"Img", "help"});
    }
    void TearDown() override {
        SetSharedDataFolders({}, {}, {});
        QDir::setCurrent(saved);
    }
    QString work() const { return dir.filePath("home/kr1-trainer"); }
    QString data() const { return dir.filePath("usr/share/kr1-trainer"); }
    static QString Absolute(const QString& path) { return AbsoluteFileName(path); }

    QTemporaryDir dir;
    QString saved;
};

TEST_F(SharedDataTest, MissingFilesOfSharedFoldersComeFromTheInstalledData) {
    struct Case {
        const char* path;
        const char* expected;  // below "data:" or "work:"
    };
    const Case cases[] = {
        {"..\\img\\Photo\\lamp_A.bmp", "data:/Img/Photo/lamp_A.bmp"},  // any case, any separator
        {"../HELP/uas_check.txt", "data:/help/UAS_CHECK.txt"},
        {"..\\Img\\own.bmp", "work:/Img/own.bmp"},                // the user's own wins
        {"..\\Recycling\\UUV2.txt", "work:/Recycling/UUV2.txt"},  // not shared: stays missing
        {"..\\img\\none.bmp", "work:/Img/none.bmp"},              // nowhere: the user's path
        {"..\\help", "work:/help"},                               // the folder itself
    };
    for (const Case& c : cases) {
        QString expected = QString::fromUtf8(c.expected);
        expected = (expected.startsWith("data:") ? data() : work()) + expected.mid(5);
        EXPECT_EQ(Absolute(c.path), QDir::cleanPath(expected)) << c.path;
    }
    EXPECT_EQ(ReadFileBytes("..\\img\\photo\\lamp_a.bmp"), "BM-installed");
    // A deleted outcome file is still "File not found", never the installed sample.
    EXPECT_THROW(ReadFileBytes("..\\Recycling\\UUV2.txt"), FileError);

    SetSharedDataFolders({}, {}, {});
    EXPECT_EQ(Absolute("..\\Img\\Photo\\lamp_A.bmp"), work() + "/Img/Photo/lamp_A.bmp");
}

TEST(SharedSeed, SettingsTreeJoinsTheDataAndSharedFoldersAreNotCopied) {
    QTemporaryDir dir;
    const QString data = dir.filePath("usr/share/kr1-trainer");
    const QString etc = dir.filePath("etc/kr1-trainer");
    const QString home = dir.filePath("home/kr1-trainer");
    Put(data + "/Img/Photo/lamp_A.bmp", "BM");
    Put(data + "/help/UAS_CHECK.txt", "help");
    Put(data + "/Print/ReadFrom.txt", "pattern");
    Put(etc + "/Recycling/UUV2.txt", "0\r\n");  // the instructor's machine-wide setting
    Put(etc + "/plans/lesson.txt", "UUV_2_CHECK\r\n");

    // An older install copied everything: its unchanged picture copy goes, an edited one stays.
    SeedReport report;
    QString error;
    ASSERT_TRUE(SeedWorkingTree(data, home, &report, &error));
    Put(home + "/help/UAS_CHECK.txt", "my notes");

    report = {};
    ASSERT_TRUE(SeedWorkingTree({{data, {"Img", "help"}}, {etc, {}}}, home, &report, &error))
        << error.toStdString();
    EXPECT_EQ(report.copied, 2);   // Recycling/UUV2.txt and plans/lesson.txt
    EXPECT_EQ(report.removed, 1);  // the unchanged picture
    EXPECT_FALSE(QFile::exists(home + "/Img/Photo/lamp_A.bmp"));
    EXPECT_TRUE(QFile::exists(home + "/help/UAS_CHECK.txt"));
    EXPECT_TRUE(QFile::exists(home + "/plans/lesson.txt"));
    QFile outcome(home + "/Recycling/UUV2.txt");
    ASSERT_TRUE(outcome.open(QIODevice::ReadOnly));
    EXPECT_EQ(outcome.readAll(), "0\r\n");
}

TEST(SharedSeed, SettingsFolderOfThePrefix) {
    EXPECT_EQ(InstalledConfigDir("/usr/share/kr1-trainer", "kr1-trainer"), "/etc/kr1-trainer");
    EXPECT_EQ(InstalledConfigDir("/opt/kr1/share/kr1-trainer", "kr1-trainer"),
              "/opt/kr1/etc/kr1-trainer");
}

}  // namespace
}  // namespace common
