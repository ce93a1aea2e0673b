// The staged instruction files: every menu leaf has one, it is Windows-1251 with CR LF, and
// every code word it tells the trainee to dial starts that check on the console: the rows of
// the recognition table it names accept it, and no later row takes it over.
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <optional>

#include "common/cp1251.h"
#include "tests/trainer/trainer_fixture.h"
#include "trainer/windows/check_menu_form.h"

namespace trainer::test {
namespace {

// The code words of the recognition table (bit n is switch n) and the console state each
// group of rows needs besides them.
struct Row {
    quint32 value;
    quint32 mask;
    const char* program;  // outcome file base name, nullptr when none
};
const QMap<int, Row> kRows = {
    {1, {0x006D0000, 0xFFFFF600, "KR_1_FULL"}},
    {2, {0x0B1D0000, 0xFFFFF6DE, "KR_1_SHORT"}},
    {3, {0x0009C000, 0xFFFFE79F, nullptr}},
    {4, {0x30640000, 0xFFFFFFFF, nullptr}},
    {5, {0x0009C400, 0xFFFFFFFF, "UAS_UPO"}},
    {6, {0x0009C800, 0xFFFFFFFF, "UOI_UAS"}},
    {7, {0x0009C802, 0xFFFFFFFF, "UOI_EQUIPMENT"}},
    {8, {0x0009C860, 0xFFFFFFFF, "UUV1"}},
    {9, {0x0009D460, 0xFFFFFFFF, "UUV2"}},
    {10, {0x0009D000, 0xFFFFFFFF, "USDK_UAS_BO"}},
    {11, {0x0009D800, 0xFFFFFFFF, "USDK_UAS_BSKP"}},
    {12, {0x0009C840, 0xFFFFFFFF, "UAS_USP"}},
    {13, {0x0009D460, 0xFFFFFFFF, "UAS_AZPU"}},
    {14, {0x0371C001, 0xFFFFFFFF, nullptr}},
    {15, {0x0371C040, 0xFFFFFFFF, nullptr}},
    {16, {0x0011C000, 0xFFFFFFFF, nullptr}},
    {17, {0x00006001, 0xFFFFFFFF, "USDK_BO"}},
    {18, {0x00002002, 0xFFFFFFFF, "USDK_BSKP_UPR"}},
    {19, {0x00006010, 0xFFFFFFFF, "USDK_BNF"}},
    {20, {0x00FF6080, 0xFFFFFFFF, "USDK_BSKP"}},
    {21, {0x00212400, 0xFFFFFFFF, "USDK_STLK_AMZ"}},
    {22, {0x00016400, 0xFFFFFFFF, "USDK_1st_CHANNEL"}},
    {23, {0x0371C001, 0xFFFFFFFF, nullptr}},
    {24, {0x0371C040, 0xFFFFFFFF, nullptr}},
    {25, {0x6D9D0110, 0xFFFFFF3F, "DZU_U_"}},
    {26, {0x5E9D0110, 0xFFFFFF3F, "DZU_C_"}},
    {27, {0x721D0100, 0xFFFFFF3F, "OZU_SHP_"}},
    {28, {0x529D0100, 0xFFFFFF3F, "OZU_AT_"}},
};

bool bit(quint32 word, int n) {
    return (word >> n) & 1u;
}

// The console as the help texts set it up: АВТОМ on; the memory tests with ЗАП ОР pressed
// and the selector at ВР, every other check without ЗАП ОР.
bool accepts(int row, quint32 word, bool memoryTest) {
    const Row& r = kRows[row];
    if ((word & r.mask) != r.value) return false;
    if ((row >= 25) != memoryTest) return false;
    if (row == 3) {
        const int set = bit(word, 5) << 3 | bit(word, 6) << 2 | bit(word, 11) << 1 | bit(word, 12);
        return set == 0b0101 || set == 0b0111 || set == 0b1001 || set == 0b1010 || set == 0b1011;
    }
    if (row == 27 || row == 28) return bit(word, 6) != bit(word, 7);
    return true;
}

// The rows a help file's check is made of (empty: the item has no check program).
const QMap<QString, QList<int>> kChecks = {
    {"KR_1_FULL_CHECK", {1}},
    {"KR_1_SHORT_CHECK", {2}},
    {"UPO_CHECK", {5}},
    {"UAS_CHECK", {6}},
    {"TOOLS_CHECK", {7}},
    {"UUV_1_CHECK", {8}},
    {"UUV_2_CHECK", {9, 13}},
    {"UAS_BO_CHECK", {10}},
    {"UAS_BSKP_CHECK", {11}},
    {"UAS_USP_CHECK", {12}},
    {"AZPU_CHECK", {13}},
    {"DIAGONAL_PRINT", {14, 23}},
    {"PAPER_TRAFFIC", {15, 24}},
    {"USDK_BO_CHECK", {17}},
    {"USDK_BSKP_UPR_CHECK", {18}},
    {"USDK_BNF_CHECK", {19}},
    {"USDK_BSKP_ITSELF_CHECK", {20}},
    {"USDK_STLK_AMZ_CHECK", {21}},
    {"USDK_BSKP_1ST_CHANNEL", {22}},
    {"DZU_U_TEST", {25}},
    {"DZU_S_TEST", {26}},
    {"OZU_SHP_TEST", {27}},
    {"OZU_AP_TEST", {28}},
    {"RM_1_CHECK", {3}},
    {"RM_2_CHECK", {3}},
    {"RM_3_CHECK", {3}},
    {"RM_4_CHECK", {3}},
    {"RM_5_CHECK", {3}},
    {"OR_WRITE", {}},
    {"OR_READ", {}},
    {"OZU_WRITE", {}},
    {"OZU_DZU_PZU_READ", {}},
};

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
    const QStringList files = checkMenuHelpFiles();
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
            if (bytes[i] == '\n') ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at " << i;
            if (bytes[i] == '\r')
                ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "bare CR at " << i;
        }
        const QString text = common::decodeCp1251(bytes);
        EXPECT_FALSE(text.contains(QChar::ReplacementCharacter));
        EXPECT_FALSE(text.contains(u'?')) << "a character was lost in the conversion";
        EXPECT_TRUE(text.contains(QStringLiteral("полиц"))) << "says nothing about the power shelf";
    }
}

TEST_F(HelpFiles, CodeWordsStartTheirChecks) {
    QSet<quint32> rmWords;
    for (auto it = kChecks.begin(); it != kChecks.end(); ++it) {
        const QString& name = it.key();
        const QList<int>& rows = it.value();
        SCOPED_TRACE(name.toStdString());
        const QStringList lines =
            common::splitLines(common::decodeCp1251(readFile("help/" + name + ".txt")));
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
            for (int row : rows) EXPECT_TRUE(accepts(row, *word, memoryTest)) << "row " << row;
            // The row that runs last decides the run: it must be one of this check's rows.
            int last = 0;
            for (int row : kRows.keys()) {
                if (accepts(row, *word, memoryTest)) last = row;
            }
            EXPECT_TRUE(rows.contains(last)) << "taken over by row " << last;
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
            if (kRows[row].program) {
                EXPECT_TRUE(
                    text.contains("..\\Recycling\\" + QString::fromLatin1(kRows[row].program)))
                    << "outcome file of row " << row;
            }
        }
    }
    EXPECT_EQ(rmWords.size(), 5) << "each RM check needs its own code word";
}

}  // namespace
}  // namespace trainer::test
