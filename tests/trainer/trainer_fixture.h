// A throw-away working tree for trainer tests: <tmp>/bin is the current folder, its siblings
// Img (the staged pictures), help, Print, ReadWrite and Recycling are there as the staged
// tree has them. Errors are recorded instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/files.h"
#include "tests/trainer/tree_copy.h"
#include "trainer/ui/error_reporter.h"

namespace trainer::test {

class TrainerTree : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        const QString stage = qEnvironmentVariable("KR1_STAGE_DIR") + "/trainer";
        ASSERT_TRUE(copyTree(stage, tmp.path())) << "staged tree missing: " << qPrintable(stage);
        QDir(tmp.path()).mkpath("bin");
        previous = QDir::currentPath();
        QDir::setCurrent(tmp.path() + "/bin");
    }
    void TearDown() override { QDir::setCurrent(previous); }

    // Path of a file in the tree, relative to the tree's root ("Print/64.txt").
    QString path(const QString& relative) const { return tmp.path() + "/" + relative; }
    void writeFile(const QString& relative, const QByteArray& bytes) const {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile f(path(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray readFile(const QString& relative) const {
        QFile f(path(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir tmp;
    QString previous;
    RecordingReporter errors;
};

}  // namespace trainer::test
