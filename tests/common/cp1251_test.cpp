#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "common/cp1251.h"
#include "common/files.h"

namespace common {
namespace {

TEST(Cp1251, RoundTripsEveryAssignedByte) {
    QByteArray all;
    for (int b = 1; b < 256; ++b) {
        if (b != 0x98) all.append(char(b));
    }
    EXPECT_EQ(EncodeCp1251(DecodeCp1251(all)), all);
    EXPECT_EQ(DecodeCp1251("\xcf\xd3\xd1\xca"), QStringLiteral("ПУСК"));
    EXPECT_EQ(DecodeCp1251("\xb9"), QStringLiteral("№"));
    EXPECT_EQ(EncodeCp1251(QStringLiteral("ПЕРЕВІРКА ПАМ'ЯТІ")), QByteArray("\xcf\xc5\xd0\xc5\xc2\xb2\xd0\xca\xc0 \xcf\xc0\xcc'\xdf\xd2\xb2"));
    EXPECT_EQ(EncodeCp1251(QStringLiteral("\u4e2d")), QByteArray("?"));
}

TEST(Cp1251, SplitsOnCrLfLoneCrAndLoneLf) {
    EXPECT_EQ(SplitLines("a\r\nb\rc\nd"), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitLines("a\r\n"), QStringList{"a"});
    EXPECT_EQ(SplitLines("\r\n\r\n"), (QStringList{"", ""}));
    EXPECT_TRUE(SplitLines("").isEmpty());
}

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        old = QDir::currentPath();
        QDir(dir.path()).mkpath("Img/Photo");
        QDir(dir.path()).mkpath("bin");
        QDir::setCurrent(dir.path() + "/bin");
    }
    void TearDown() override { QDir::setCurrent(old); }
    QTemporaryDir dir;
    QString old;
};

TEST_F(FilesTest, ResolvesBackslashesAndCaseInsensitiveNames) {
    QFile f(dir.path() + "/Img/Photo/lamp_A.bmp");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(QFile::exists(ResolvePath("..\\img\\photo\\LAMP_A.bmp")));
    EXPECT_TRUE(QFile::exists(ResolvePath("../Img/Photo/lamp_A.bmp")));
    EXPECT_FALSE(QFile::exists(ResolvePath("..\\img\\nothing.bmp")));
}

// A leading ':' makes Qt look among its built-in resources; such names must stay files.
TEST_F(FilesTest, NamesStartingWithColonStayFileNames) {
    EXPECT_EQ(ResolvePath(".3\\:3\\3\\3]"), ".3/:3/3/3]");
    EXPECT_EQ(ResolvePath(":x\\y"), "./:x/y");
    WriteTextLines(":note.txt", {"1"});
    EXPECT_TRUE(QFile::exists(dir.path() + "/bin/:note.txt"));
    EXPECT_EQ(ReadFirstLine(":NOTE.txt"), "1");
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/:Cfg"));
    WriteTextLines("..\\:cfg\\a.txt", {"2"});
    EXPECT_EQ(ReadFirstLine("../:CFG/A.TXT"), "2");
}

TEST_F(FilesTest, TextFilesAreCp1251WithCrLfAndWrittenAtomically) {
    WriteTextLines("..\\out.txt", {QStringLiteral("ДРУК"), QString()});
    QFile f(dir.path() + "/out.txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\xc4\xd0\xd3\xca\r\n\r\n"));
    EXPECT_EQ(ReadTextLines("../OUT.txt"), (QStringList{QStringLiteral("ДРУК"), QString()}));
    EXPECT_EQ(ReadFirstLine("../out.txt"), QStringLiteral("ДРУК"));
    // A folder that does not exist: the error names the file, nothing is left behind.
    try {
        WriteTextLines("..\\Missing\\x.txt", {"1"});
        FAIL();
    } catch (const FileError& e) {
        EXPECT_EQ(e.message(), "Cannot open file \"" + QDir::cleanPath(dir.path()) +
                                   "/Missing/x.txt\". No such file or directory");
    }
    try {
        ReadTextLines("..\\absent.txt");
        FAIL();
    } catch (const FileError& e) {
        EXPECT_EQ(e.message(), "File not found");
    }
}

// Every file error names the absolute file that was tried (after the case-insensitive lookup,
// or as written where nothing matched) and the reason of the call that failed.
TEST_F(FilesTest, ErrorsNameTheAbsoluteFileAndTheSystemReason) {
    const QString root = QDir::cleanPath(dir.path());
    // Compared as std::string so that a mismatch prints readable text.
    const auto message = [](const QString& file, const char* reason) {
        return QStringLiteral("Cannot open file \"%1\". %2").arg(file, QString::fromLatin1(reason)).toStdString();
    };
    const auto errorOf = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const FileError& e) {
            return e.message().toStdString();
        }
        return std::string("no error");
    };

    // Missing: the folder matched case-insensitively, the file name as written.
    EXPECT_EQ(errorOf([] { ReadFileBytes("..\\img\\Photo\\Absent.bmp", false); }),
              message(root + "/Img/Photo/Absent.bmp", "No such file or directory"));
    EXPECT_EQ(errorOf([] { ReadTextLines("..\\img\\Photo\\Absent.txt"); }), "File not found");

    // A folder in the file's place, for reading and for writing.
    ASSERT_TRUE(QDir(root).mkpath("Print/64.txt"));
    const QString folder = root + "/Print/64.txt";
    EXPECT_EQ(errorOf([] { ReadFileBytes("..\\PRINT\\64.TXT", false); }),
              message(folder, "Is a directory"));
    EXPECT_EQ(errorOf([] { ReadTextLines("../print/64.txt"); }), message(folder, "Is a directory"));
    EXPECT_EQ(errorOf([] { WriteTextLines("..\\Print\\64.txt", {"1"}); }),
              message(folder, "Is a directory"));
    EXPECT_EQ(QDir(root + "/Print").entryList(QDir::Files), QStringList());  // nothing left beside

    // A folder that does not exist on the way to a written file.
    EXPECT_EQ(errorOf([] { WriteTextLines("..\\ReadWrite\\OR01.txt", {"1"}); }),
              message(root + "/ReadWrite/OR01.txt", "No such file or directory"));
}

TEST_F(FilesTest, AFileWithoutReadPermissionIsPermissionDenied) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "running as root: permission bits do not stop root from reading";
    }
    const QString file = QDir::cleanPath(dir.path()) + "/locked.txt";
    WriteTextLines("../locked.txt", {"1"});
    ASSERT_TRUE(QFile::setPermissions(file, QFile::WriteOwner));
    try {
        ReadTextLines("../LOCKED.txt");
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(e.message(), "Cannot open file \"" + file + "\". Permission denied");
    }
    // Replacing it keeps its permissions (and needs no read permission).
    WriteTextLines("../locked.txt", {"2"});
    EXPECT_EQ(QFile::permissions(file), QFile::WriteOwner | QFile::WriteUser);
}

}  // namespace
}  // namespace common
