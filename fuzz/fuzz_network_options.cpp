// The --listen and --allow values over fuzzed text. A network read is written back in a form
// that reads to the same network and holds its own base address; an allow list serves the
// base of each of its networks; a listen address is never a network.
#include <fuzzer/FuzzedDataProvider.h>

#include <QStringList>

#include "fuzz/fuzz_support.h"
#include "kr/net/admission.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const QString listen = QString::fromUtf8(in.ConsumeRandomLengthString(80));
    QStringList values;
    while (in.remaining_bytes() > 0 && values.size() < 8)
        values.append(QString::fromUtf8(in.ConsumeRandomLengthString(120)));

    QString error;
    if (const auto address = kr::ParseListenAddress(listen, &error)) {
        FUZZ_CHECK(!address->isNull());
        FUZZ_CHECK(!listen.contains(u'/'));
    } else {
        FUZZ_CHECK(!error.isEmpty());
    }
    for (const QString& value : values) {
        const auto network = kr::ParseNetwork(value);
        if (!network) continue;
        FUZZ_CHECK(network->prefix >= 0 && network->prefix <= 128);
        FUZZ_CHECK(network->contains(network->base));
        const auto again = kr::ParseNetwork(network->toString());
        FUZZ_CHECK(again && again->base == network->base && again->prefix == network->prefix);
    }
    error.clear();
    if (const auto allow = kr::ParseAllowList(values, &error)) {
        for (const kr::Network& network : allow->networks())
            FUZZ_CHECK(allow->allows(network.base));
    } else {
        FUZZ_CHECK(!error.isEmpty());
    }
    return 0;
}
