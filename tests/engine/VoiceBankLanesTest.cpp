// The voice bank moves between its key lanes and its per-key loop (a key the
// lanes cannot take, phases the lanes do not read) without a trace: the result
// stays the straightforward loop's, bit for bit.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "VoiceBank.h"
#include "VoiceBankReference.h"

namespace
{
constexpr double rate = 44100.0;

std::unique_ptr<VoiceBank> makeBank()
{
    auto v = std::make_unique<VoiceBank>();
    v->prepare(rate);
    v->updateTuning(0.5, rate);
    v->setBrassVcfType(0);
    v->setBrassFilterRange(0.4f);
    v->resonance = 0.3f;
    v->brassVolume = 0.6f;
    v->stringsVolume = 0.3f;
    v->setStringsCrescendo(0.1f);
    v->setStringsSustain(0.2f);
    v->brassOn = v->strings16On = v->strings8On = true;
    return v;
}
} // namespace

TEST(VoiceBankLanes, KeysTheLanesCannotTakeAndOutOfRangePhasesPassThroughThePerKeyLoopExactly)
{
    auto fast = makeBank();
    auto reference = makeBank();
    struct Event
    {
        int sample;
        void (*action)(VoiceBank&);
    };
    const Event events[] = {
        { 0, [](VoiceBank& v) { for (int n : { 48, 53, 60, 67, 72, 79, 84, 91, 96 }) v.noteOn(n); } },
        // An envelope with onset delay (a direct write, taken up at the next note-on).
        { 3000, [](VoiceBank& v) { v.keyEnvelope[60 - 36].onsetDelayOn = true; v.noteOn(62); } },
        { 6000, [](VoiceBank& v) { v.noteOff(60); v.noteOff(48); } },
        { 9000, [](VoiceBank& v) { v.keyEnvelope[60 - 36].onsetDelayOn = false; v.noteOn(60); } },
        // A phase outside the range the lanes read, for one sample.
        { 12000, [](VoiceBank& v) { v.masterPhase[4] = -0.25; } },
        { 15000, [](VoiceBank& v) { for (int n = 36; n <= 96; ++n) v.noteOff(n); } },
    };
    size_t next = 0;
    for (int n = 0; n < 30000; ++n)
    {
        while (next < sizeof events / sizeof events[0] && events[next].sample == n)
        {
            events[next].action(*fast);
            events[next].action(*reference);
            ++next;
        }
        fast->updateTuning(0.5, rate);
        reference->updateTuning(0.5, rate);
        const float a = fast->renderSample();
        const float b = voicetest::referenceRenderSample(*reference);
        ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "strings, sample " << n << ": " << a << " vs " << b;
        ASSERT_EQ(std::memcmp(&fast->brassOutput, &reference->brassOutput, sizeof a), 0) << "brass, sample " << n;
    }
}
