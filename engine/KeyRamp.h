#pragma once
// Linear strings gate of one key: rises by attackStep towards a
// ceiling (the voice bank's crescendo), follows the ceiling (at most 1) while
// held, falls by releaseStep after release. No allocation, no locks.

class KeyRamp
{
public:
    float sampleRate = 44100.0f; // Hz
    float attackStep = 0.0001f;  // level added per sample while rising
    float releaseStep = 0.0001f; // level subtracted per sample while falling
    float level = 0.0f;          // current gate level
    int state = 0;               // 0 off, 1 rising, 2 holding, 3 falling

    /** Starts rising from the present level (no reset to 0). */
    void start() noexcept { state = 1; }
    /** Starts falling from the present level. */
    void release() noexcept { state = 3; }

    /** Advances one sample and returns the level. */
    float process(float ceiling) noexcept
    {
        switch (state)
        {
            case 0:
                level = 0.0f;
                break;
            case 1:
                level += attackStep;
                if (level > ceiling)
                    state = 2;
                break;
            case 2:
                level = ceiling < 1.0f ? ceiling : 1.0f;
                break;
            case 3:
                level -= releaseStep;
                if (level <= 0.0f)
                    state = 0;
                break;
            default:
                break;
        }
        return level;
    }
};
