// Windows-1251 codec and line splitting over arbitrary bytes: decoding never loses a byte
// (every byte but the unassigned 0x98 comes back from encoding), encoding arbitrary UTF-16
// gives one byte per character, and the lines of a text hold no line-end character and join
// back to the text without its line ends.
#include <QStringList>
#include <cstdint>
#include <cstring>

#include "common/cp1251.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const QString text = common::DecodeCp1251(bytes);
    FUZZ_CHECK(text.size() == bytes.size());
    const QByteArray back = common::EncodeCp1251(text);
    FUZZ_CHECK(back.size() == bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        FUZZ_CHECK(back[i] == (static_cast<uint8_t>(bytes[i]) == 0x98 ? '?' : bytes[i]));
    }

    const QStringList lines = common::SplitLines(text);
    QString joined;
    for (const QString& line : lines) {
        FUZZ_CHECK(!line.contains(u'\r') && !line.contains(u'\n'));
        joined += line;
    }
    QString stripped = text;
    stripped.remove(u'\r').remove(u'\n');
    FUZZ_CHECK(joined == stripped);
    // Each line end closes one line; a final unterminated line adds one more.
    const qsizetype ends = text.count(QStringLiteral("\r\n")) +
                           (text.count(u'\r') - text.count(QStringLiteral("\r\n"))) +
                           (text.count(u'\n') - text.count(QStringLiteral("\r\n")));
    const bool tail = !text.isEmpty() && !text.endsWith(u'\r') && !text.endsWith(u'\n');
    FUZZ_CHECK(lines.size() == ends + (tail ? 1 : 0));

    // The same bytes read as UTF-16 code units: one byte out per character in.
    QString wide(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
    std::memcpy(wide.data(), data, static_cast<size_t>(wide.size()) * 2);
    const QByteArray narrow = common::EncodeCp1251(wide);
    FUZZ_CHECK(narrow.size() == wide.size());
    const QString again = common::DecodeCp1251(narrow);
    for (qsizetype i = 0; i < wide.size(); ++i) {
        FUZZ_CHECK(again[i] == wide[i] || narrow[i] == '?');
    }
    return 0;
}
