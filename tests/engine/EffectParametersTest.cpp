#include "EffectParameters.h"

#include "Chorus.h"
#include "Delay.h"
#include "GraphicEq.h"
#include "Phaser.h"
#include "Reverb.h"

#include "FxTestSignals.h"

#include <gtest/gtest.h>

#include <functional>

using namespace fxtest;

namespace
{
struct Units
{
    // The delay stays mute until its time (and with it the tone filter) is set,
    // and its LFO rate is inaudible without modulation depth.
    explicit Units (float rate) : graphicEq (rate), phaser (rate), chorus (rate), delay (rate), reverb (rate)
    {
        delay.setTime (0.5f);
        delay.setLevel (0.5f);
        delay.setModDepth (0.5f);
    }

    GraphicEq graphicEq;
    Phaser phaser;
    Chorus chorus;
    Delay delay;
    Reverb reverb;

    void apply (int index, float b) { applyEffectParameter (index, b, graphicEq, phaser, chorus, delay, reverb); }

    // Every unit renders the same noise on its own, so a change in any one shows.
    std::vector<float> render()
    {
        Noise source;
        std::vector<float> out;
        for (int n = 0; n < 24000; ++n)
        {
            const float x = 0.5f * source.next();
            float l = x, r = x, rl = x, rr = 0.5f * x;
            chorus.processStereo (l, r);
            reverb.processStereo (rl, rr);
            out.insert (out.end(), { graphicEq.process (x), phaser.process (x), delay.processSample (x), l, r, rl, rr });
        }
        return out;
    }
};

struct Route
{
    int index;
    const char* id;
    std::function<void (Units&, float)> setter;
};

const Route routes[] = {
    { 20, "geq_b01", [] (Units& u, float b) { u.graphicEq.setBand (0, b); } },
    { 21, "geq_b02", [] (Units& u, float b) { u.graphicEq.setBand (1, b); } },
    { 22, "geq_b03", [] (Units& u, float b) { u.graphicEq.setBand (2, b); } },
    { 23, "geq_b04", [] (Units& u, float b) { u.graphicEq.setBand (3, b); } },
    { 24, "geq_b05", [] (Units& u, float b) { u.graphicEq.setBand (4, b); } },
    { 25, "geq_b06", [] (Units& u, float b) { u.graphicEq.setBand (5, b); } },
    { 26, "geq_b07", [] (Units& u, float b) { u.graphicEq.setBand (6, b); } },
    { 27, "geq_vol", [] (Units& u, float b) { u.graphicEq.setBand (7, b); } },
    { 29, "pha_rat", [] (Units& u, float b) { u.phaser.setRate (b); } },
    { 30, "pha_dep", [] (Units& u, float b) { u.phaser.setDepth (b); } },
    { 31, "pha_man", [] (Units& u, float b) { u.phaser.setManual (b); } },
    { 32, "pha_fbk", [] (Units& u, float b) { u.phaser.setFeedback (b); } },
    { 33, "pha_typ", [] (Units& u, float b) { u.phaser.setType (b); } },
    { 35, "cho_rat", [] (Units& u, float b) { u.chorus.setRate (b); } },
    { 36, "cho_dep", [] (Units& u, float b) { u.chorus.setDepth (b); } },
    { 37, "cho_fbk", [] (Units& u, float b) { u.chorus.setFeedback (b); } },
    { 39, "dly_tim", [] (Units& u, float b) { u.delay.setTime (b); } },
    { 40, "dly_fbk", [] (Units& u, float b) { u.delay.setFeedback (b); } },
    { 41, "dly_lev", [] (Units& u, float b) { u.delay.setLevel (b); } },
    { 42, "dly_mrt", [] (Units& u, float b) { u.delay.setModRate (b); } },
    { 43, "dly_mdp", [] (Units& u, float b) { u.delay.setModDepth (b); } },
    { 64, "rev_lev", [] (Units& u, float b) { u.reverb.setLevel (b); } },
    { 65, "rev_dcy", [] (Units& u, float b) { u.reverb.setDecay (b); } },
    { 66, "rev_dmp", [] (Units& u, float b) { u.reverb.setDamp (b); } },
    { 67, "rev_rsz", [] (Units& u, float b) { u.reverb.setRoomSize (b); } },
};
} // namespace

// Every effect parameter reaches its own setter with b unchanged, and changes
// the sound (b 0.2 differs from every construction default).
TEST (EffectParameters, EachIndexDrivesItsOwnSetter)
{
    Units untouched (44100.0f);
    const auto reference = untouched.render();

    for (const auto& route : routes)
        for (const float b : { 0.2f, 0.9f })
        {
            SCOPED_TRACE (testing::Message() << route.index << " " << route.id << ", b " << b);
            Units viaIndex (44100.0f), direct (44100.0f);
            viaIndex.apply (route.index, b);
            route.setter (direct, b);

            const auto sound = viaIndex.render();
            EXPECT_EQ (sound, direct.render());
            if (b == 0.2f)
                EXPECT_NE (sound, reference);
        }
}

// The four effect switches belong to the processor (flag and clear), and the
// instrument's parameters to the synth engine: none of them touches a unit.
TEST (EffectParameters, SwitchesAndInstrumentIndicesLeaveTheUnitsAlone)
{
    Units untouched (48000.0f);
    const auto reference = untouched.render();

    for (const int index : { 0, 19, 28, 34, 38, 44, 45, 63, -1, 68 })
    {
        SCOPED_TRACE (index);
        Units units (48000.0f);
        units.apply (index, 1.0f);
        units.apply (index, 0.0f);
        EXPECT_EQ (units.render(), reference);
    }
}
