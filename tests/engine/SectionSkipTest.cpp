// Sections switched off: once faded to 0 their voices are not rendered, and a
// section switched on again must return as the straightforward loop (which
// renders every voice of a sounding key all the time) has it: bit for bit after
// a skip the bank's history covers, within -90 dB of the section's level after a
// longer one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "VoiceBank.h"
#include "VoiceBankReference.h"

namespace
{
constexpr double rate = 44100.0;

enum class Section { brass, strings16, strings8 };

bool& switchOf(VoiceBank& v, Section s)
{
    return s == Section::brass ? v.brassOn : (s == Section::strings16 ? v.strings16On : v.strings8On);
}

std::unique_ptr<VoiceBank> makeBank(Section only)
{
    auto v = std::make_unique<VoiceBank>();
    v->prepare(rate);
    v->updateTuning(0.5, rate);
    v->setBrassVcfType(1);
    v->setBrassFilterRange(0.6f);
    v->resonance = 0.4f;
    v->brassVolume = 0.7f;
    v->stringsVolume = 0.3f;
    v->setStringsCrescendo(0.0f);
    v->setStringsSustain(0.4f);
    v->transposeUp = true;
    v->brassOn = v->strings16On = v->strings8On = false;
    switchOf(*v, only) = true;
    for (int note : { 48, 55, 60, 64, 67, 72, 76, 79 })
        v->noteOn(note);
    return v;
}

float sectionOutput(const VoiceBank& v, Section s, float strings) { return s == Section::brass ? v.brassOutput : strings; }

struct ToggleRun
{
    double maxDifference = 0.0; // largest |fast - reference| once the fade has passed -60 dB
    double sectionRms = 0.0;    // RMS of the reference section at full level
    bool identical = true;
    bool skipped = false;       // the section's voices stood still while it was off
};

// Only `section` on; switched off at 0.5 s for offSamples, then on again; the
// run ends 0.6 s later. The tuning wobbles every sample, as pitch modulation does.
// With releaseBeforeReturn, the shortest sustain, and one more key released that
// many samples before the return (its release can end while the section is
// skipped) and struck again 1000 samples before it.
ToggleRun toggle(Section section, int offSamples, int releaseBeforeReturn = 0)
{
    auto fast = makeBank(section);
    auto reference = makeBank(section);
    if (releaseBeforeReturn > 0)
        for (VoiceBank* v : { fast.get(), reference.get() })
            v->setStringsSustain(0.0f);
    const int offAt = 22050, onAt = offAt + offSamples, end = onAt + 26460;
    ToggleRun run;
    double sum2 = 0.0;
    int counted = 0;
    bool passedMinus60 = false;
    for (int n = 0; n < end; ++n)
    {
        for (VoiceBank* v : { fast.get(), reference.get() })
        {
            if (n == offAt || n == onAt)
                switchOf(*v, section) = n == onAt;
            if (releaseBeforeReturn > 0 && n == onAt - releaseBeforeReturn)
                v->noteOff(76);
            if (releaseBeforeReturn > 0 && n == onAt - 1000) // and struck again
                v->noteOn(76);
            if (n == onAt - 3000) // keys released and struck while the section is skipped
                v->noteOff(55);
            if (n == onAt - 1500)
                v->noteOn(50);
        }
        if (n == onAt - 1)
        {
            const int key = 60 - VoiceBank::lowestNote;
            WavetableOscillator* const* f = section == Section::brass ? fast->brassOsc
                                            : section == Section::strings16 ? fast->strings16Osc : fast->strings8Osc;
            WavetableOscillator* const* r = section == Section::brass ? reference->brassOsc
                                            : section == Section::strings16 ? reference->strings16Osc
                                                                            : reference->strings8Osc;
            run.skipped = f[key]->bandSvf.band != r[key]->bandSvf.band;
        }
        const double tune = 0.5 + 0.01 * std::sin(n * 0.001);
        fast->updateTuning(tune, rate);
        reference->updateTuning(tune, rate);
        const float a = sectionOutput(*fast, section, fast->renderSample());
        const float b = sectionOutput(*reference, section, voicetest::referenceRenderSample(*reference));
        run.identical = run.identical && std::memcmp(&a, &b, sizeof a) == 0;
        const VoiceBank::SectionFade& fade = section == Section::brass ? reference->brassFade
                                             : section == Section::strings16 ? reference->strings16Fade
                                                                             : reference->strings8Fade;
        if (n >= onAt && fade.level >= 0.001f)
            passedMinus60 = true;
        if (passedMinus60)
            run.maxDifference = std::max(run.maxDifference, std::fabs((double)a - (double)b));
        if (n >= onAt + 8820) // fade complete
        {
            sum2 += (double)b * b;
            ++counted;
        }
    }
    run.sectionRms = std::sqrt(sum2 / counted);
    return run;
}

const char* nameOf(Section s) { return s == Section::brass ? "brass" : (s == Section::strings16 ? "16'" : "8'"); }
} // namespace

TEST(SectionSkip, ASectionBackWithinTheHistoryIsBitIdenticalToRenderingItThroughout)
{
    // Off for 0.4 s: faded to 0 after 0.1 s, silent for the hold, then skipped
    // for less than the history holds.
    for (Section s : { Section::brass, Section::strings16, Section::strings8 })
    {
        SCOPED_TRACE(nameOf(s));
        const ToggleRun run = toggle(s, 4410 + VoiceBank::skipHold + VoiceBank::historyLength - 500);
        EXPECT_TRUE(run.skipped);
        EXPECT_TRUE(run.identical);
    }
}

TEST(SectionSkip, AKeyWhoseReleaseEndsWhileItsSectionIsSkippedReturnsBitIdentical)
{
    // Skipped for about 3000 samples; a key released 8000 samples before the
    // return (0.12 s release) falls silent about 2700 samples before it, while
    // still awake, and is struck again 1000 samples before it: the history must
    // not count it as sounding in between, or its voices replay samples the
    // loop never rendered for them.
    for (Section s : { Section::brass, Section::strings16, Section::strings8 })
    {
        SCOPED_TRACE(nameOf(s));
        const ToggleRun run = toggle(s, 4410 + VoiceBank::skipHold + 3000, 8000);
        EXPECT_TRUE(run.skipped);
        EXPECT_TRUE(run.identical);
    }
}

TEST(SectionSkip, ASectionBackAfterALongSkipDiffersByLessThanMinus90dBOfItsLevel)
{
    // Off for 2 s, far longer than the history: the replay starts from the
    // filter states of the moment the skip began.
    for (Section s : { Section::brass, Section::strings16, Section::strings8 })
    {
        SCOPED_TRACE(nameOf(s));
        const ToggleRun run = toggle(s, 88200);
        ASSERT_GT(run.sectionRms, 1e-3);
        EXPECT_TRUE(run.skipped);
        const double db = 20.0 * std::log10(std::max(run.maxDifference, 1e-30) / run.sectionRms);
        RecordProperty(std::string("differenceDb_") + (s == Section::brass ? "brass" : s == Section::strings16 ? "16" : "8"),
                       std::to_string(db));
        EXPECT_LT(db, -90.0) << "largest difference " << run.maxDifference << " against RMS " << run.sectionRms;
    }
}
