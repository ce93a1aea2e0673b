/*
 * Tests SeedWorkingTree, which fills a user folder from a shipped tree, together with the helpers
 * that locate the installed data and the user data folder. The fixture ships three files and an
 * empty folder into a temporary directory. Each test seeds, edits the user copy or the shipped
 * tree in between, and seeds again, checking the SeedReport counts and the bytes of the files. The
 * error cases check that an unusable folder returns false with a readable message.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/user_workdir.h"

namespace common {
namespace {

class SeedTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Three shipped files plus one empty folder: a first seed copies exactly 3.
        put(shipped(), "Recycling/UUV2.txt", "1\r\n");
        put(shipped(), "Print/ReadFrom.txt", "pattern\r\n");
        put(shipped(), "Img/Photo/lamp_A.bmp", "BM-old");
        QDir(shipped()).mkpath("ReadWrite");
    }

    QString shipped() const { return dir.filePath("share/kr1-trainer"); }
    QString home() const { return dir.filePath("home/.local/share/kr1-trainer"); }

    static void put(const QString& root, const QString& file, const QByteArray& bytes) {
        QDir(root).mkpath(QFileInfo(file).path());
        QFile out(QDir(root).filePath(file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    }
    static QByteArray get(const QString& root, const QString& file) {
        QFile in(QDir(root).filePath(file));
        // "<missing>" tells a file that is absent apart from one that is empty.
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
    }

    SeedReport seed() {
        SeedReport report;
        QString error;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(SeedWorkingTree(shipped(), home(), &report, &error)) << error.toStdString();
        return report;
    }

    QTemporaryDir dir;
};

TEST_F(SeedTest, FirstStartCopiesTheTreeAndLaterStartsKeepEdits) {
    SeedReport first = seed();
    EXPECT_EQ(first.copied, 3);
    EXPECT_EQ(get(home(), "Recycling/UUV2.txt"), "1\r\n");
    EXPECT_TRUE(QFileInfo(home() + "/ReadWrite").isDir());  // empty shipped folders too

    put(home(), "Recycling/UUV2.txt", "0\r\n");
    put(home(), "Print/ReadFrom.txt", "my pattern\r\n");
    // A file the shipped tree never had must survive a later seed untouched.
    put(home(), "ReadWrite/OR00.txt", "1010\r\n");  // written by the program, never shipped
    SeedReport second = seed();
    EXPECT_EQ(second.copied + second.updated, 0);
    // Only the two edited shipped files count as kept; the untouched picture is neither copied nor
    // updated.
    EXPECT_EQ(second.kept, 2);
    EXPECT_EQ(get(home(), "Recycling/UUV2.txt"), "0\r\n");
    EXPECT_EQ(get(home(), "Print/ReadFrom.txt"), "my pattern\r\n");
    EXPECT_EQ(get(home(), "ReadWrite/OR00.txt"), "1010\r\n");
    // Neither temporary nor backup files are left in the user tree after a seed.
    EXPECT_TRUE(QDir(home()).entryList({"*.tmp", "*~"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(SeedTest, NewerInstallAddsNewFilesAndRefreshesOnlyUntouchedCopies) {
    seed();
    put(home(), "Recycling/UUV2.txt", "0\r\n");  // the instructor's edit
    // The newer install changes the picture and the outcome file and ships a new file.
    put(shipped(), "Img/Photo/lamp_A.bmp", "BM-new");
    // A one-space change is enough to make the shipped outcome file differ from the copy made
    // earlier.
    put(shipped(), "Recycling/UUV2.txt", "1 \r\n");
    put(shipped(), "Recycling/NEW.txt", "1\r\n");

    // NEW.txt is copied, the untouched picture is updated, and the edited UUV2.txt is kept.
    SeedReport upgrade = seed();
    EXPECT_EQ(upgrade.copied, 1);
    EXPECT_EQ(upgrade.updated, 1);
    EXPECT_EQ(upgrade.kept, 1);
    EXPECT_EQ(get(home(), "Img/Photo/lamp_A.bmp"), "BM-new");
    EXPECT_EQ(get(home(), "Recycling/NEW.txt"), "1\r\n");
    EXPECT_EQ(get(home(), "Recycling/UUV2.txt"), "0\r\n");

    // A later install still sees the edit as the user's, not as an old copy.
    put(shipped(), "Recycling/UUV2.txt", "1\r\n");
    seed();
    EXPECT_EQ(get(home(), "Recycling/UUV2.txt"), "0\r\n");
}

TEST_F(SeedTest, DeletedFileStaysDeletedButAnInterruptedFirstStartIsFinished) {
    seed();
    ASSERT_TRUE(QFile::remove(home() + "/Recycling/UUV2.txt"));  // "File not found" on purpose
    // A second seed does not bring back a file the user deleted after a seed had completed.
    seed();
    EXPECT_EQ(get(home(), "Recycling/UUV2.txt"), "<missing>");

    // A first start that stopped before writing its list: only whole files exist, and the
    // next start copies what is missing and leaves the copies it finds.
    QDir(home()).removeRecursively();
    put(home(), "Print/ReadFrom.txt", "pattern\r\n");
    SeedReport resumed = seed();
    // Only the two missing files are copied; the ReadFrom.txt already present is left as it is.
    EXPECT_EQ(resumed.copied, 2);
    EXPECT_EQ(get(home(), "Recycling/UUV2.txt"), "1\r\n");
}

TEST_F(SeedTest, UnusableFolderIsAClearErrorNotAHalfTree) {
    SeedReport report;
    QString error;
    // The user folder's place is taken by a file (permissions would not stop root).
    put(dir.filePath("home/.local/share"), "kr1-trainer", "not a folder");
    EXPECT_FALSE(SeedWorkingTree(shipped(), home(), &report, &error));
    EXPECT_TRUE(error.contains("cannot create the folder")) << error.toStdString();
    EXPECT_EQ(report.copied, 0);

    // The user folder now exists, but one of the shipped subfolders is blocked by a file; the
    // error names that path, and no .kr1-shipped is written.
    QFile::remove(home());
    put(home(), "Recycling", "a file where a folder belongs");
    error.clear();
    EXPECT_FALSE(SeedWorkingTree(shipped(), home(), &report, &error));
    EXPECT_TRUE(error.contains(home() + "/Recycling")) << error.toStdString();
    EXPECT_FALSE(QFile::exists(home() + "/.kr1-shipped"));

    error.clear();
    // A shipped tree that does not exist fails with an error mentioning "missing".
    EXPECT_FALSE(SeedWorkingTree(dir.filePath("nowhere"), home(), &report, &error));
    EXPECT_TRUE(error.contains("missing")) << error.toStdString();
}

TEST(UserWorkdir, FindsInstalledDataBesideBinAndTheUserDataFolder) {
    QTemporaryDir prefix;
    QDir(prefix.path()).mkpath("bin");
    // Without share/<name> beside bin, the result is empty.
    EXPECT_TRUE(InstalledDataDir(prefix.filePath("bin"), "kr1-trainer").isEmpty());
    QDir(prefix.path()).mkpath("share/kr1-trainer");
    EXPECT_EQ(InstalledDataDir(prefix.filePath("bin"), "kr1-trainer"),
              prefix.filePath("share/kr1-trainer"));

    // The variable is saved and put back so that later tests see the environment they started
    // with.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", "/srv/data");
    EXPECT_EQ(UserDataDir("kr1-server"), "/srv/data/kr1-server");
    // A relative XDG_DATA_HOME is ignored in the same way as an unset one, falling back to
    // ~/.local/share.
    qputenv("XDG_DATA_HOME", "relative/data");  // not absolute: ignored, as XDG says
    EXPECT_EQ(UserDataDir("kr1-server"), QDir::homePath() + "/.local/share/kr1-server");
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(UserDataDir("kr1-server"), QDir::homePath() + "/.local/share/kr1-server");
    if (!saved.isNull()) qputenv("XDG_DATA_HOME", saved);
}

}  // namespace
}  // namespace common
