// The scene's repeat check, which lets KR's map, sent again on every tick, cost no more than
// a key per line: any one bit more or less makes another line, and the same bits are one.
#include <gtest/gtest.h>

#include "rm/scene.h"
#include "wire/fields.h"
#include "wire/protocol.h"

namespace rm {
namespace {

TEST(SceneRepeatTest, EveryBitOfALineTellsItFromAnother) {
    const kr::Codogram base = kr::MakeLineCodogram(30, 400, 45, 100, 1, 2, false, kr::kPolarForm);
    const QByteArray marker = kr::EncodeCodogramPayload(kr::MakeMarkerCodogram(kr::kEndOfCycle, 1));
    for (int w = 0; w < 4; ++w) {
        for (int ch = 0; ch < kr::kWordBits; ++ch) {
            kr::Codogram other = base;
            other.set(w, ch, !base.isSet(w, ch));
            if (kr::GetKind(other) != kr::kLine) continue;  // a kind bit: no line at all
            Scene scene;
            for (int tick = 0; tick < 3; ++tick) {  // the map again on every tick
                scene.apply(kr::EncodeCodogramPayload(base), tick * 100);
                scene.apply(kr::EncodeCodogramPayload(other), tick * 100);
                scene.apply(marker, tick * 100);
            }
            EXPECT_EQ(scene.lines().size(), 2u) << "word " << w << " char " << ch;
        }
    }
    // A character that is neither '0' nor '1' reads as 0, so the line is the same one.
    kr::Codogram odd = base;
    for (int ch = 0; ch < kr::kWordBits; ++ch) {
        if (!odd.isSet(3, ch)) odd.at(3, ch) = 'x';
    }
    Scene scene;
    scene.apply(kr::EncodeCodogramPayload(base), 0);
    scene.apply(kr::EncodeCodogramPayload(odd), 0);
    scene.apply(marker, 0);
    EXPECT_EQ(scene.lines().size(), 1u);
}

}  // namespace
}  // namespace rm
