// ReadConfigValue over a fuzzed device configuration file, section and key, and sometimes a
// fuzzed "ini_path.cfg" as well. Input: a mode byte, the section and key (each up to 40
// Windows-1251 bytes, ended by a backslash; see FuzzedDataProvider), then the file.
#include <fuzzer/FuzzedDataProvider.h>

#include "common/cp1251.h"
#include "fuzz/fuzz_support.h"
#include "kr/model/config.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::EnterScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const uint8_t mode = in.ConsumeIntegral<uint8_t>();
    const QString section =
        common::DecodeCp1251(QByteArray::fromStdString(in.ConsumeRandomLengthString(40)));
    const QString key =
        common::DecodeCp1251(QByteArray::fromStdString(in.ConsumeRandomLengthString(40)));
    if (mode & 1) {
        // The pointer file itself from the input: up to 300 bytes, the rest is the config.
        fuzz::WriteRaw("ini_path.cfg",
                       QByteArray::fromStdString(in.ConsumeRandomLengthString(300)));
    } else {
        fuzz::WriteRaw("ini_path.cfg", (mode & 2) ? "CONFIG\r\n" : "Config");
    }
    const std::string rest = in.ConsumeRemainingBytesAsString();
    fuzz::WriteRaw("Config/zon-k.txt", QByteArray::fromStdString(rest));

    kr::ReadConfigValue(QStringLiteral("zon-k"), section, key);
    kr::ReadConfigValue((mode & 4) ? QStringLiteral("ZON-K") : QStringLiteral("zon-k"),
                        QStringLiteral("УПР."), QStringLiteral("ТР.ВНУТР"));
    kr::TargetMaintenanceEnabled();
    kr::ReadStationOffsets();
    return 0;
}
