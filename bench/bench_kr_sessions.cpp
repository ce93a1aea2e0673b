// KR session benchmarks: building and encoding one codogram, framing blocks from a byte
// stream (against a plain read of the same bytes from a loopback socket), and the tick period
// and CPU use of a server with five registered RMs.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>

#include "kr/net/kr_server.h"
#include "rm/rm_client.h"
#include "wire/block_framer.h"
#include "wire/protocol.h"
#include "wire/tick_texts.h"

namespace {

using namespace kr;

// Also the size of the recv buffer below, so the in-memory and loopback framing benchmarks both
// hand the framer pieces of at most 16384 bytes, and any block that straddles a chunk boundary
// must be carried over inside the framer.
constexpr int kStreamBlocks = 8192;  // about 1 MiB of codogram blocks
constexpr int kReadChunk = 16384;

QByteArray CodogramStream() {
    QByteArray stream;
    // Every block in the stream is the same encoded end-of-cycle marker, so the stream's size is
    // exactly kStreamBlocks times one block's size.
    const QByteArray block = EncodeCodogramBlock(MakeMarkerCodogram(kEndOfCycle, 1), kRmDirection);
    for (int i = 0; i < kStreamBlocks; ++i) stream += block;
    return stream;
}

void BM_BuildAndEncodeCodogram(benchmark::State& state) {
    const TextChars text = UptimeText(3725);
    for (auto _ : state) {
        // The codogram is built and encoded anew in each iteration, and DoNotOptimize on the
        // block's data keeps the encoded result from being discarded as unused.
        QByteArray block = EncodeCodogramBlock(MakeTextCodogram(15, text, 3));
        benchmark::DoNotOptimize(block.data());
    }
}
BENCHMARK(BM_BuildAndEncodeCodogram);

// Feeds the stream in read-sized chunks and takes every payload.
int Frame(BlockFramer& framer, const char* data, qsizetype size) {
    framer.feed(data, size);
    int blocks = 0;
    // Drains every complete payload fed so far; a trailing partial block stays in the framer until
    // the next feed completes it.
    while (framer.hasPayload()) {
        benchmark::DoNotOptimize(framer.takePayload().data());
        ++blocks;
    }
    return blocks;
}

void BM_FrameBlocksFromMemory(benchmark::State& state) {
    const QByteArray stream = CodogramStream();
    for (auto _ : state) {
        // A fresh framer per iteration, so no bytes left over from the previous pass shift the
        // count.
        BlockFramer framer;
        int blocks = 0;
        for (qsizetype at = 0; at < stream.size(); at += kReadChunk) {
            blocks += Frame(framer, stream.constData() + at,
                            std::min<qsizetype>(kReadChunk, stream.size() - at));
        }
        // After the last chunk every block must have come out; a lower count means payloads were
        // dropped or are still held back as partial.
        if (blocks != kStreamBlocks) state.SkipWithError("lost blocks");
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
}
BENCHMARK(BM_FrameBlocksFromMemory);

// A connected pair of loopback TCP sockets.
struct LoopbackPair {
    // Both stay -1 until the constructor fills them.
    int reader = -1, writer = -1;
    LoopbackPair() {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // The port is left at zero, so bind takes a free port that getsockname then reads back
        // into address for connect.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener, 1);
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        // With a backlog of 1 the connect completes before accept, so one thread can set up both
        // ends; closing the listener afterwards leaves the accepted connection open.
        writer = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(writer, reinterpret_cast<sockaddr*>(&address), sizeof address);
        reader = ::accept(listener, nullptr, nullptr);
        ::close(listener);
    }
    ~LoopbackPair() {
        ::close(reader);
        ::close(writer);
    }
};

// Sends the stream from another thread and reads it here, framing it or not.
void ReadFromLoopback(benchmark::State& state, bool frame) {
    const QByteArray stream = CodogramStream();
    LoopbackPair pair;
    std::vector<char> buffer(kReadChunk);
    for (auto _ : state) {
        std::thread sender([&] {
            // send may take only part of what is left, so the offset advances by what it returned;
            // an error or zero ends the thread.
            for (qsizetype at = 0; at < stream.size();) {
                const ssize_t n =
                    ::send(pair.writer, stream.constData() + at, size_t(stream.size() - at), 0);
                if (n <= 0) return;
                at += n;
            }
        });
        BlockFramer framer;
        qsizetype received = 0;
        // recv returns pieces of any size up to the buffer's, and when framing the framer gets
        // those pieces as they come; an error or closed socket ends the loop early.
        while (received < stream.size()) {
            const ssize_t n = ::recv(pair.reader, buffer.data(), buffer.size(), 0);
            if (n <= 0) break;
            received += n;
            if (frame) Frame(framer, buffer.data(), n);
            benchmark::DoNotOptimize(buffer.data());
        }
        // Joined before the next iteration so two senders never write onto the one socket at once.
        sender.join();
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
}
void BM_LoopbackReadPlain(benchmark::State& state) {
    ReadFromLoopback(state, false);
}
void BM_LoopbackReadAndFrame(benchmark::State& state) {
    ReadFromLoopback(state, true);
}
// Real time, because the work is shared with the sender thread and includes waiting on the socket,
// which the main thread's CPU time would miss.
BENCHMARK(BM_LoopbackReadPlain)->UseRealTime();
BENCHMARK(BM_LoopbackReadAndFrame)->UseRealTime();

double ProcessCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    // Whole seconds plus nanoseconds; 2 s and 500000000 ns give 2.5.
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void RunEventsFor(int ms) {
    QEventLoop loop;
    // Runs the Qt event loop until the timer quits it, so sockets and server timers work while
    // this thread waits.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Five RMs registered on an in-process server. Each RM always has one record waiting in the
// queue (a new one is queued as soon as the last arrives), so every tick flushes one record
// and the gaps between arrivals are the tick periods as the RMs see them; the server notes
// when each tick starts, which gives the period at the server. Then the RMs idle and the
// process's CPU time is measured.
void BM_FiveRmTicks(benchmark::State& state) {
    constexpr int kRms = 5;
    for (auto _ : state) {
        KrServer server;
        std::mutex startsMutex;
        // Indexed by RM number 1 to 5, so index 0 stays unused.
        std::vector<std::vector<std::chrono::steady_clock::time_point>> starts(kRms + 1);
        // The observer's calls are taken under startsMutex, and any RM number outside 1 to 5 is
        // ignored.
        server.state().tickObserver = [&](int rm, std::chrono::steady_clock::time_point at) {
            std::lock_guard lock(startsMutex);
            if (rm >= 1 && rm <= kRms) starts[rm].push_back(at);
        };
        bool started = false;
        for (int attempt = 0; attempt < 40 && !started; ++attempt) {
            // Up to 40 tries at a random port from 20000 to 59999.
            started = server.start(quint16(20000 + QRandomGenerator::global()->bounded(40000)));
        }
        if (!started) {
            state.SkipWithError("no free ports");
            return;
        }
        std::vector<std::unique_ptr<rm::RmClient>> clients;
        std::vector<BlockFramer> framers(kRms);
        std::vector<std::vector<qint64>> arrivals(kRms);
        bool feeding = true;
        QElapsedTimer clock;
        clock.start();
        // Pushes an empty codogram addressed to the given RM onto the server's outgoing queue,
        // under that queue's mutex.
        const auto queueFor = [&](int rm) {
            std::lock_guard lock(server.state().outgoing.mutex);
            Codogram c;
            c.rm = rm;
            server.state().outgoing.items.push_back(c);
        };
        for (int i = 0; i < kRms; ++i) {
            clients.push_back(std::make_unique<rm::RmClient>());
            if (!clients[i]->connectAndRegister(QStringLiteral("127.0.0.1"), server.rmPort(),
                                                i + 1)) {
                state.SkipWithError("cannot register");
                return;
            }
            QTcpSocket& socket = clients[i]->socket();
            QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [&, i] {
                framers[i].feed(clients[i]->socket().readAll());
                while (framers[i].hasPayload()) {
                    framers[i].takePayload();
                    // Arrival time in microseconds since the clock started; while feeding is on,
                    // each arrival queues that RM's next record.
                    arrivals[i].push_back(clock.nsecsElapsed() / 1000);
                    if (feeding) queueFor(i + 1);
                }
            });
        }
        // Registration settles before the first records are queued, and tick starts noted until
        // just after the queueing are cleared so server periods cover only the measured window.
        RunEventsFor(300);
        for (int rm = 1; rm <= kRms; ++rm) queueFor(rm);
        {
            std::lock_guard lock(startsMutex);
            for (auto& times : starts) times.clear();
        }
        // range(0) is the 5000 ms given by Arg below.
        RunEventsFor(int(state.range(0)));
        feeding = false;
        std::vector<double> serverPeriods;
        {
            std::lock_guard lock(startsMutex);
            for (const auto& times : starts) {
                // Each period at the server is the gap between consecutive tick starts for one RM.
                for (size_t k = 1; k < times.size(); ++k) {
                    serverPeriods.push_back(
                        std::chrono::duration<double, std::milli>(times[k] - times[k - 1]).count());
                }
            }
        }
        std::sort(serverPeriods.begin(), serverPeriods.end());

        std::vector<double> periods;
        for (const auto& times : arrivals) {
            // The gap between each RM's first two arrivals is left out; four arrivals give two
            // periods.
            for (size_t k = 2; k < times.size(); ++k) {
                periods.push_back(double(times[k] - times[k - 1]) / 1000.0);
            }
        }
        std::sort(periods.begin(), periods.end());
        if (periods.empty()) {
            state.SkipWithError("no ticks seen");
            return;
        }

        // Lets records still in flight arrive before idle CPU is measured.
        RunEventsFor(300);
        const double cpuBefore = ProcessCpuSeconds();
        QElapsedTimer idle;
        idle.start();
        RunEventsFor(3000);
        // CPU seconds of the whole process, server and clients included, over wall seconds; 0.03 s
        // over 3.0 s gives 0.01, reported as 1 percent.
        const double cpuShare = (ProcessCpuSeconds() - cpuBefore) / (idle.elapsed() / 1000.0);

        state.counters["ticks"] = double(periods.size());
        // For an even count this takes the upper of the two middle values.
        state.counters["period_median_ms"] = periods[periods.size() / 2];
        // The index is 99 percent of the count rounded down and capped at the last element; 250
        // periods give index 247.
        state.counters["period_p99_ms"] =
            periods[std::min(periods.size() - 1, size_t(periods.size() * 0.99))];
        state.counters["period_max_ms"] = periods.back();
        if (!serverPeriods.empty()) {
            state.counters["server_period_min_ms"] = serverPeriods.front();
            state.counters["server_period_median_ms"] = serverPeriods[serverPeriods.size() / 2];
            state.counters["server_period_p99_ms"] = serverPeriods[std::min(
                serverPeriods.size() - 1, size_t(double(serverPeriods.size()) * 0.99))];
            state.counters["server_period_max_ms"] = serverPeriods.back();
        }
        state.counters["idle_cpu_percent"] = 100.0 * cpuShare;
        // Clients are destroyed before the server stops, both inside the iteration that owns them.
        clients.clear();
        server.stop();
    }
}
// One iteration is enough, as a single pass already waits about 8.6 s (300, 5000, 300 and 3000 ms)
// plus registration.
BENCHMARK(BM_FiveRmTicks)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The application object must exist before any benchmark runs event loops or Qt sockets.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Unknown command-line flags end the run with exit code 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
