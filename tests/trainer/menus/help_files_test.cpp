// The staged instruction files: every menu leaf has one, it is Windows-1251 with CR LF, and
// every code word it tells the trainee to dial starts that check on the console: the rows of
// the recognition table it names accept it, and no later row takes it over.
#include <QAbstractTextDocumentLayout>
#include <QMap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QRegularExpression>
#include <QSet>
#include <optional>

#include "common/cp1251.h"
#include "tests/trainer/trainer_fixture.h"
#include "trainer/checks/checks.h"
#include "trainer/checks/recognition_table.h"
#include "trainer/exercise/exercises.h"
#include "trainer/windows/check_menu_form.h"
#include "trainer/windows/help_windows.h"

namespace trainer::test {
namespace {

// Sets the console up the way the help texts tell the trainee (power on, НУ, the code word,
// ЗАП ССП, АВТОМ on; the memory tests also ЗАП ОР with the selector at ВР) and runs the
// recognisers as ПУСК does. Returns R.
int startCheck(Console& c, quint32 word, bool memoryTest) {
    c.state.PShelfOn = 1;
    c.state.NuPressed = 1;
    c.state.ZapSspPressed = 1;
    c.state.AutomOn = 1;
    if (memoryTest) {
        c.state.ZapOrPressed = 1;
        c.state.SelectorPosition = 2;
    }
    for (int n = 0; n < 32; ++n) c.state.SwitchRegister[n] = (word >> n & 1u) ? "1" : "0";
    return RunRecognizers(c);
}

std::string bits(const Lines<kLamps>& lines) {
    std::string text;
    for (const Line& line : lines) text += line;
    return text;
}

// The registers hold the lamp pattern the row loads.
bool showsPatternOf(const ConsoleState& s, int row) {
    const LampPattern& p = LampPatternAt(RecognitionRowAt(row).pattern);
    return bits(s.OrRegister) == PatternBits(p.orRegister) &&
           bits(s.VrRegister) == PatternBits(p.vrRegister) &&
           bits(s.RrRegister) == PatternBits(p.rrRegister);
}

// The rows a help file's check is made of (empty: the item has no check program), as the
// exercises know them: the tests below hold that table to the help texts.
QMap<QString, QList<int>> ChecksOfHelpFiles() {
    QMap<QString, QList<int>> checks;
    for (const trainer::exercise::Exercise& e : trainer::exercise::Exercises())
        checks.insert(e.name, e.rows);
    return checks;
}

// "Код: перемикачі 10, 14, 15" (or "Код варіанта 1: ...") as a switch word.
std::optional<quint32> codeWord(const QString& line) {
    static const QRegularExpression form(
        QStringLiteral("^Код[^:]*: перемикачі (\\d+(?:, \\d+)*)$"));
    const QRegularExpressionMatch match = form.match(line);
    if (!match.hasMatch()) return std::nullopt;
    quint32 word = 0;
    for (const QString& number : match.captured(1).split(QStringLiteral(", "))) {
        const int n = number.toInt();
        if (n > 31 || (word >> n & 1u)) return std::nullopt;
        word |= 1u << n;
    }
    return word;
}

using HelpFiles = TrainerTree;

TEST_F(HelpFiles, EveryMenuLeafHasAStagedWindows1251File) {
    const QMap<QString, QList<int>> kChecks = ChecksOfHelpFiles();
    const QStringList files = CheckMenuHelpFiles();
    ASSERT_EQ(files.size(), kChecks.size());
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_TRUE(file.startsWith("../help/"));
        const QString base = file.mid(8).chopped(4);
        EXPECT_TRUE(kChecks.contains(base));
        const QByteArray bytes = readFile("help/" + file.mid(8));
        ASSERT_FALSE(bytes.isEmpty()) << "missing or empty";
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const bool lf = bytes[i] == '\n', cr = bytes[i] == '\r';
            ASSERT_TRUE(!lf || (i > 0 && bytes[i - 1] == '\r')) << "bare LF at " << i;
            ASSERT_TRUE(!cr || (i + 1 < bytes.size() && bytes[i + 1] == '\n')) << "bare CR at " << i;
        }
        const QString text = common::DecodeCp1251(bytes);
        EXPECT_FALSE(text.contains(QChar::ReplacementCharacter));
        EXPECT_FALSE(text.contains(u'?')) << "a character was lost in the conversion";
        EXPECT_TRUE(text.contains(QStringLiteral("полиц"))) << "says nothing about the power shelf";
        // A wrong code word means the whole road again, from НУ: the advice must say so.
        if (text.contains(QStringLiteral("Невірний код"))) {
            EXPECT_TRUE(text.contains(QStringLiteral("виправте перемикачі, почніть з НУ")))
                << "the wrong-code advice does not say to start again from НУ";
        }
    }
}

TEST_F(HelpFiles, CodeWordsStartTheirChecks) {
    const QMap<QString, QList<int>> kChecks = ChecksOfHelpFiles();
    QSet<quint32> rmWords;
    for (auto it = kChecks.begin(); it != kChecks.end(); ++it) {
        const QString& name = it.key();
        const QList<int>& rows = it.value();
        SCOPED_TRACE(name.toStdString());
        const QStringList lines =
            common::SplitLines(common::DecodeCp1251(readFile("help/" + name + ".txt")));
        ASSERT_FALSE(lines.isEmpty());
        const QString text = lines.join('\n');
        const bool memoryTest = !rows.isEmpty() && rows.first() >= 25;

        int codes = 0;
        for (const QString& line : lines) {
            if (!line.startsWith(QStringLiteral("Код"))) continue;
            SCOPED_TRACE(line.toStdString());
            const std::optional<quint32> word = codeWord(line);
            ASSERT_TRUE(word.has_value()) << "code line not in the fixed form";
            ++codes;
            if (rows.isEmpty()) continue;
            // The row that runs last decides the run: it must be this check's last row.
            Console console;
            EXPECT_EQ(startCheck(console, *word, memoryTest), 1) << "no row recognised it";
            EXPECT_EQ(console.state.RunTick, 0);
            EXPECT_TRUE(showsPatternOf(console.state, rows.last())) << "taken over by another row";
            if (rows == QList<int>{3}) rmWords.insert(*word);
        }
        EXPECT_EQ(codes > 0, !rows.isEmpty());
        if (rows.isEmpty()) continue;

        // The keys the rows need, and the outcome file that decides the result.
        for (const char* key : {"ПУСК", "АВТОМ"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(key))) << key;
        const bool usdk = rows.first() >= 17 && rows.first() <= 22;
        if (!usdk) {
            EXPECT_TRUE(text.contains(QStringLiteral("НУ")));
            EXPECT_TRUE(text.contains(QStringLiteral("ЗАП ССП")));
        }
        if (memoryTest) {
            EXPECT_TRUE(text.contains(QStringLiteral("ЗАП ОР")));
            EXPECT_TRUE(text.contains(QStringLiteral("на ВР")));
        }
        for (int row : rows) {
            const RecognitionRow& r = RecognitionRowAt(row);
            if (r.hasOutcomeFile()) {
                const QString name = QString::fromLatin1(r.name.data(), qsizetype(r.name.size()));
                EXPECT_TRUE(text.contains("..\\Recycling\\" + name)) << "outcome file of row " << row;
            }
        }
    }
    EXPECT_EQ(rmWords.size(), 5) << "each RM check needs its own code word";
}

// The help window has no scroll bar: every text must show whole in the real Memo1 (its font,
// its size, its wrap). Names each file that does not fit and the lines that lie below.
TEST_F(HelpFiles, EveryTextFitsTheHelpWindow) {
    THELP_Message_form window;
    auto* memo = window.findChild<TextArea*>(QStringLiteral("Memo1"));
    ASSERT_NE(memo, nullptr);
    for (const QString& file : CheckMenuHelpFiles()) {
        window.ShowHelp(file);
        const int visible = memo->viewport()->height();
        ASSERT_EQ(visible, 305);
        QTextDocument* doc = memo->document();
        QStringList over;
        int lines = 0;
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            const QPointF origin = doc->documentLayout()->blockBoundingRect(block).topLeft();
            for (int i = 0; i < block.layout()->lineCount(); ++i, ++lines) {
                const QTextLine line = block.layout()->lineAt(i);
                // Lines sit lineHeight apart; the fixed height shifts line.y() by a fraction.
                const qreal bottom = origin.y() + qRound(line.y()) + memo->lineHeight();
                if (bottom > visible) over.append(block.text().mid(line.textStart(), line.textLength()));
            }
        }
        EXPECT_TRUE(over.isEmpty() && doc->size().height() <= visible)
            << file.toStdString() << ": " << lines << " lines, " << doc->size().height()
            << " px of " << visible << "; lines over:\n  " << over.join("\n  ").toStdString();
    }
}

}  // namespace
}  // namespace trainer::test
