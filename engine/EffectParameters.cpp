/*
 * Routes one parameter value to the setter of the equaliser, phaser, chorus, delay or reverb by a
 * fixed index table. Any index without a case reaches the default and changes nothing, so an index
 * outside these groups is not an error.
 */
#include "EffectParameters.h"

#include "Chorus.h"
#include "Delay.h"
#include "GraphicEq.h"
#include "Phaser.h"
#include "Reverb.h"

void applyEffectParameter (int index, float b, GraphicEq& graphicEq, Phaser& phaser, Chorus& chorus,
                           Delay& delay, Reverb& reverb) noexcept
{
    // No clamping here: each setter gets b as it came in.
    switch (index)
    {
        // The band is the index minus 20, so index 23 sets band 3, the 1000 Hz band in GraphicEq's
        // frequency table.
        case 20: case 21: case 22: case 23: case 24: case 25: case 26:  // geq_b01..geq_b07
            graphicEq.setBand (index - 20, b);
            break;
        // Band 7 equals GraphicEq::numBands, which setBand stores as outputGain instead of a peak
        // filter.
        case 27: graphicEq.setBand (7, b); break;  // geq_vol: output gain

        case 29: phaser.setRate (b); break;      // pha_rat
        case 30: phaser.setDepth (b); break;     // pha_dep
        case 31: phaser.setManual (b); break;    // pha_man
        case 32: phaser.setFeedback (b); break;  // pha_fbk
        case 33: phaser.setType (b); break;      // pha_typ

        case 35: chorus.setRate (b); break;      // cho_rat
        case 36: chorus.setDepth (b); break;     // cho_dep
        case 37: chorus.setFeedback (b); break;  // cho_fbk

        case 39: delay.setTime (b); break;       // dly_tim
        case 40: delay.setFeedback (b); break;   // dly_fbk
        case 41: delay.setLevel (b); break;      // dly_lev
        case 42: delay.setModRate (b); break;    // dly_mrt
        case 43: delay.setModDepth (b); break;   // dly_mdp

        case 64: reverb.setLevel (b); break;     // rev_lev
        case 65: reverb.setDecay (b); break;     // rev_dcy
        case 66: reverb.setDamp (b); break;      // rev_dmp
        case 67: reverb.setRoomSize (b); break;  // rev_rsz

        default: break;  // switches 28, 34, 38, 44 and the engine's parameters
    }
}
