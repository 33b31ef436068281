#pragma once

/** One block's reverb settings, in processing units: seconds, fractions 0..1,
    milliseconds and Hz. */
struct ReverbParams
{
    float decaySeconds = 2.0f;
    float damping = 0.3f;
    float preDelayMs = 20.0f;
    float diffusion = 0.7f;
    float modDepth = 0.2f;
    float modRateHz = 0.5f;
    float lowCutHz = 250.0f;
    float highCutHz = 12000.0f;
    /** Above 0, the predelay is this many quarter notes at `tempoBpm` instead of
        `preDelayMs`: the tempo-synced predelay, which may run past the knob's 200 ms. */
    double preDelayQuarterNotes = 0.0;
    double tempoBpm = 120.0;
};
