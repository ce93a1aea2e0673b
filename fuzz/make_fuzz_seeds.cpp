// Writes the seed corpora that are made of codograms, from the codogram builders: for the
// interpreter fuzzer, scenarios an RM would play (settings, zone drawing, target composing
// and editing, echo editing, station and map commands, the mode 3/4 answers) mixed with
// maintenance, sweeps and clock steps; for the session and framer fuzzers, the same as the
// blocks an RM sends; for the RM scene and recording fuzzers, ticks as KR sends them to an
// RM, as blocks and as an rm-scope recording. Usage: make_fuzz_seeds CORPUS_DIR (fuzz/corpus).
#include <QDir>
#include <QFile>
#include <cstdio>

#include "fuzz/interpreter_input.h"
#include "rm/command_builder.h"
#include "rm/recording.h"
#include "wire/fields.h"
#include "wire/protocol.h"
#include "wire/tick_texts.h"

namespace {

using Step = QByteArray;

// Builds a settings codogram from key=value args and wraps it as an as-is step (op 0) for the
// given session. The builder's result is used without a check, so the args must be ones
// SettingsFromArgs accepts.
Step settings(const QStringList& args, int session = 0) {
    return fuzz::EncodeStep(fuzz::kOpAsIs, session, *kr::SettingsFromArgs(args));
}

// Like settings, but a command name or args the builder rejects print a message and end the
// program with status 1, so no seed is written from a bad command.
Step command(const QString& name, const QStringList& args, int session = 0) {
    const auto c = kr::CommandFromArgs(name, args);
    if (!c) {
        std::fprintf(stderr, "bad seed command %s\n", qPrintable(name));
        std::exit(1);
    }
    return fuzz::EncodeStep(fuzz::kOpAsIs, session, *c);
}

// A one-byte step: op 5 plus 8 × session, which the interpreter splits back as op % 8 and op / 8 %
// 3; session 1 gives byte 13.
Step maintain(int session = 0) {
    return Step(1, char(fuzz::kOpMaintain + 8 * session));
}

// Op 6 followed by the angle big-endian; 300 becomes 0x01, 0x2C. The interpreter reduces it mod
// 720.
Step sweep(int angle, int session = 0) {
    return Step(1, char(fuzz::kOpSweep + 8 * session)) + char(angle >> 8) + char(angle & 0xFF);
}

// Op 7, then the RM byte, which the interpreter reads as byte % 8 − 1 (2 gives RM 1), then the
// clock step in seconds as one byte, so at most 255.
Step clock(int rmByte, int seconds, int session = 0) {
    return Step(1, char(fuzz::kOpSession + 8 * session)) + char(rmByte) + char(seconds);
}

// Twelve sweep steps at 0, 30, …, 330 degrees, one full turn for the given session.
Step fullSweep(int session = 0) {
    Step out;
    for (int angle = 0; angle < 360; angle += 30) out += sweep(angle, session);
    return out;
}

// The session fuzzer's steps that deliver `bytes` to session s in pieces of up to 32 bytes,
// each followed by `ticks` ticks.
QByteArray deliver(const QByteArray& bytes, int s = 0, int ticks = 0) {
    QByteArray out;
    for (qsizetype pos = 0; pos < bytes.size(); pos += 32) {
        const QByteArray piece = bytes.mid(pos, 32);
        // The control byte has low bits 0 (bytes arrive), bit 2 the session and the piece size − 1
        // from bit 3 up, so the session fuzzer's c / 8 + 1 gives the size back. A 32-byte piece
        // for session 1 gives 31 << 3 | 4 = 252, and 252 / 8 + 1 = 32. The last piece may be
        // shorter.
        out += char((piece.size() - 1) << 3 | s << 2);
        out += piece;
        // 2 | s << 2 has c % 4 = 2, a tick for session s, with no bytes after it.
        for (int i = 0; i < ticks; ++i) out += char(2 | s << 2);
    }
    return out;
}

// A command as a whole block in the RM's direction, as an RM sends it; the name and args must be
// ones CommandFromArgs accepts, since its result is used directly.
QByteArray block(const char* name, const QStringList& args) {
    return kr::EncodeCodogramBlock(*kr::CommandFromArgs(QString::fromLatin1(name), args),
                                   kr::kRmDirection);
}

QByteArray settingsBlock(const QStringList& args) {
    return kr::EncodeCodogramBlock(*kr::SettingsFromArgs(args), kr::kRmDirection);
}

// What KR sends an RM in a tick of mode 0 with the map and a target, an echo and a zone.
std::vector<QByteArray> KrTick(int tick) {
    // One tick as KR sends it: map lines and points, a marker with kZoneDisplay, two points that
    // become a zone segment, a target, the tick texts and an end-of-cycle marker. The second point
    // and the target distance move with the tick, so successive ticks differ.
    std::vector<kr::Codogram> codograms = {
        kr::MakeLineCodogram(10, 300, 45, 200, 1, 2, true, kr::kPolarForm),
        kr::MakeLineCodogram(-50, 70, 300, 90, 1, 5, false, 1),
        kr::MakePointCodogram(120, 800, {'C', 'A', 'P', 0, 0}, 1, 45, true, false, kr::kPolarForm),
        kr::MakePointCodogram(40 + tick, 500, {0x62, 0x0B}, 1, 0, false, false, kr::kPolarForm),
        kr::MakeMarkerCodogram(kr::kZoneDisplay, 1),
        kr::MakePointCodogram(130, 300, {}, 1, 0, false, false, kr::kPolarForm),
        kr::MakePointCodogram(200, 600, {}, 1, 0, false, false, kr::kPolarForm),
    };
    // The zone's ends are made from plain point codograms whose kind is replaced, giving a segment
    // from 130/300 to 200/600.
    kr::SetKind(codograms[5], kr::kZoneStart);
    kr::SetKind(codograms[6], kr::kZoneEnd);
    kr::TargetFields target;
    target.number = 3;
    target.azimuth = 45;
    target.distance = 400 + tick;
    target.speedClass = 3.2;
    target.kindCode = 4;
    codograms.push_back(kr::MakeTargetCodogram(target, 1, tick == 0));
    for (const kr::Codogram& c : kr::MakeTickTexts(1, 3725 + tick, {true, false, true, false, false})) {
        codograms.push_back(c);
    }
    // The end-of-cycle marker comes after everything else of the tick.
    codograms.push_back(kr::MakeMarkerCodogram(kr::kEndOfCycle, 1));
    std::vector<QByteArray> payloads;
    for (const kr::Codogram& c : codograms) payloads.push_back(kr::EncodeCodogramPayload(c));
    // Only ticks 0 and 5 of the six add this text payload; its 20 bytes are the 19 characters and
    // the terminating zero.
    if (tick % 5 == 0) payloads.push_back(QByteArray("SYNC 10 100 190 280", 20));
    return payloads;
}

// Creates the folder, then writes each seed into a file of its name; returns false at the first
// file that cannot be opened or fully written, leaving the rest unwritten.
bool WriteAll(const QDir& dir, const QList<std::pair<const char*, QByteArray>>& seeds) {
    QDir().mkpath(dir.path());
    for (const auto& [name, bytes] : seeds) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds CORPUS_DIR\n");
        return 2;
    }
    const QDir corpus(QString::fromLocal8Bit(argv[1]));
    // Interpreter seeds: each is one stream of steps, the session given by each builder's last
    // argument.
    const QList<std::pair<const char*, QByteArray>> seeds = {
        {"settings_modes",
         settings({"mode=0", "c=3", "group=1"}) + settings({"mode=3", "a=2", "b=1"}) +
             settings({"mode=4", "scale=400", "sector=90"}) + settings({"mode=1", "c=0"})},
        {"zones",
         settings({"mode=0", "c=3", "group=1"}) + command("zone-start", {"az=350", "d=100"}) +
             command("zone-end", {"az=20", "d=300"}) + command("zone-end", {"az=40", "d=320"}) +
             command("zone-start", {"az=100", "d=50"}) + command("zone-end", {"az=90", "d=60"}) +
             command("zone-delete", {"az=10", "d=200"}) + fullSweep()},
        {"target_compose", settings({"mode=0", "c=3", "group=1"}) +
                               command("target-new", {"n=3", "az=45", "d=200", "marked=1"}) +
                               command("target-course", {"level=120", "course=270"}) +
                               command("target-speed", {"speed=1500"}) +
                               command("target-class", {"class=3", "kind=5"}) +
                               command("target-confirm", {}) + clock(2, 30) + maintain() +
                               fullSweep() + command("target-edit", {"n=3"}) +
                               command("target-speed", {"speed=200"}) + clock(2, 200) + maintain() +
                               command("target-delete", {"n=3"}) + maintain()},
        {"target_two_rms",
         settings({"mode=0", "c=3", "group=2"}) + settings({"mode=0", "c=3", "group=2"}, 1) +
             command("zone-start", {"az=0", "d=10"}) + command("zone-end", {"az=359", "d=1600"}) +
             command("target-new", {"n=15", "az=300", "d=1500"}) +
             command("target-course", {"level=300", "course=0"}, 1) +
             command("target-speed", {"speed=2000"}, 1) + command("target-confirm", {}, 1) +
             clock(5, 255) + maintain(1) + fullSweep() + clock(6, 255, 1) + maintain() +
             fullSweep(1)},
        {"echoes",
         settings({"mode=0", "c=0"}) + command("echo-new", {"az=10", "d=100"}) +
             command("echo-move", {"az=12", "d=104"}) + command("echo-new", {"az=200", "d=50"}) +
             command("echo-claim", {"az=200", "d=50"}, 1) +
             command("echo-pick", {"az=12", "d=104"}) + command("echo-pick", {"az=90", "d=400"}) +
             command("echo-touch", {"az=1", "d=1"}) + fullSweep() + fullSweep() + fullSweep() +
             fullSweep()},
        {"stations_and_map", settings({"mode=1"}) +
                                 command("station-state", {"kind=3", "n=2", "state=1"}) +
                                 command("station-state", {"kind=3", "n=2", "state=0"}) +
                                 command("station-state", {"kind=6", "n=1", "state=1"}) +
                                 command("map-choose", {"rm=3"}) + command("map-clear", {}) +
                                 command("zone-start", {"az=1", "d=1", "mode=3"}) +
                                 command("target-new", {"n=1", "az=1", "d=1", "mode=4"})},
        {"malformed",
         fuzz::EncodeStep(fuzz::kOpRaw, 0, *kr::SettingsFromArgs({"mode=0"})).replace(5, 1, "2") +
             fuzz::EncodeStep(fuzz::kOpRaw, 0, *kr::CommandFromArgs("echo-new", {"az=1", "d=1"}))
                 .replace(25, 1, "1") +
             clock(0, 1) + settings({"mode=0", "c=0"}) + clock(7, 1)},
    };

    // The hello block of RM 1, reused by the session, framer and recording seeds.
    const QByteArray hello1 = kr::EncodeBlock(kr::MakeRmHello(1));
    const QByteArray keepGoing = kr::EncodeTextBlock(kr::kKeepGoing);
    // Session-fuzzer seeds, all built with deliver. In two_rms_modes, the lone byte 3 ends session
    // 0's connection and starts a new one, which then says hello again; oversized_header sends a
    // block header of 0xff 0xff 0xff 0x7f after a valid hello.
    const QList<std::pair<const char*, QByteArray>> sessionSeeds = {
        {"hello_settings_ticks",
         deliver(hello1) + deliver(settingsBlock({"mode=0", "c=3", "group=1"}), 0, 1) +
             deliver(block("target-new", {"n=2", "az=10", "d=100"})) +
             deliver(block("target-speed", {"speed=900"})) + deliver(block("target-confirm", {})) +
             deliver(keepGoing, 0, 1)},
        {"two_rms_modes",
         deliver(hello1) + deliver(kr::EncodeBlock(kr::MakeRmHello(2)), 1) +
             deliver(settingsBlock({"mode=3"}), 0, 1) + deliver(settingsBlock({"mode=4"}), 1, 1) +
             deliver(block("map-choose", {"rm=1"}), 1, 1) +
             deliver(settingsBlock({"mode=0"}), 0, 2) + QByteArray(1, 3) + deliver(hello1, 0, 1)},
        {"rejected_hello", deliver(kr::EncodeTextBlock("Hello?\n"))},
        {"taken_number", deliver(hello1) + deliver(hello1, 1) + deliver(keepGoing, 1, 1)},
        {"oversized_header", deliver(hello1) + deliver(QByteArray("\xff\xff\xff\x7f", 4), 0, 1)},
    };

    // A hello, a keep-going text, a settings block and an empty block, in that order.
    const QByteArray stream = hello1 + keepGoing + settingsBlock({"mode=0"}) + kr::EncodeBlock({});
    const QList<std::pair<const char*, QByteArray>> framerSeeds = {
        {"blocks_whole", QByteArray(1, 0) + stream},
        {"blocks_pieces", QByteArray(1, 7) + stream},
        {"oversized", QByteArray(1, 3) + hello1 + QByteArray("\x01\x10\x00\x00", 4)},
    };

    // The same six ticks go out twice: as one block stream for the scene fuzzer and as a recording
    // whose entries are stamped 100 ms × tick. The recording opens with its header and a
    // registered entry at time 0 and closes with a lost entry at 650, after the last tick's 500.
    QByteArray ticks;
    QByteArray recording = rm::EncodeRecordingHeader({rm::kRecordingVersion, 1, 0}) +
                           rm::EncodeRecordedEntry({0, rm::RecordedEntry::kRegistered, {}});
    for (int tick = 0; tick < 6; ++tick) {
        for (const QByteArray& payload : KrTick(tick)) {
            ticks += kr::EncodeBlock(payload);
            recording += rm::EncodeRecordedEntry({100 * tick, rm::RecordedEntry::kBlock, payload});
        }
    }
    recording += rm::EncodeRecordedEntry({650, rm::RecordedEntry::kLost, "KR closed the connection"});
    const QList<std::pair<const char*, QByteArray>> sceneSeeds = {{"kr_ticks", ticks}};
    // kr_ticks_cut drops the recording's last 30 bytes, so it ends short inside its tail.
    const QList<std::pair<const char*, QByteArray>> recordingSeeds = {
        {"kr_ticks", recording},
        {"kr_ticks_cut", recording.chopped(30)},
    };

    // Each corpus goes into a subfolder named for its fuzzer; the && chain stops at the first set
    // that fails, and the program then exits with 1.
    const bool ok = WriteAll(corpus.filePath("codogram_interpreter"), seeds) &&
                    WriteAll(corpus.filePath("rm_scene"), sceneSeeds) &&
                    WriteAll(corpus.filePath("recording"), recordingSeeds) &&
                    WriteAll(corpus.filePath("rm_session"), sessionSeeds) &&
                    WriteAll(corpus.filePath("block_framer"), framerSeeds);
    return ok ? 0 : 1;
}
