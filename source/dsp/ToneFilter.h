#pragma once

#include <array>

/** A second-order tone filter section. While its coefficients stand still it computes
    exactly what JUCE's IIR::Filter computes (transposed direct form II, the same
    operations in the same order), so its output is the same to the last bit.

    What differs is a coefficient change. The transposed form's two state values only
    mean something for the coefficients that produced them; carried over to new ones
    they become an arbitrary kick, and cutoffs that jump every few samples (fast
    automation) can pump such a filter up without bound. So the section remembers its
    last two inputs and outputs, and a change rebuilds the state from that history
    under the new coefficients: the filter continues as if it had always had them. */
class ToneFilter
{
public:
    /** Coefficients as JUCE's makers return them: b0, b1, b2, a0, a1, a2. */
    void setCoefficients (const std::array<float, 6>& raw) noexcept;

    /** Coefficients already divided by a0 (b0, b1, b2, a1, a2), taken as they are with
        the state left alone: for code that carries a section elsewhere and back. */
    void setNormalisedCoefficients (const std::array<float, 5>& normalised) noexcept { c = normalised; }

    /** b0, b1, b2, a1, a2 divided by a0, as JUCE stores them. */
    const std::array<float, 5>& getCoefficients() const noexcept { return c; }

    void reset() noexcept;

    /** Everything the section remembers, for code that runs several sections at once. */
    struct State
    {
        float s0 = 0.0f, s1 = 0.0f;
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    };

    State getState() const noexcept             { return { s0, s1, x1, x2, y1, y2 }; }
    void setState (const State& state) noexcept
    {
        s0 = state.s0;
        s1 = state.s1;
        x1 = state.x1;
        x2 = state.x2;
        y1 = state.y1;
        y2 = state.y2;
    }

    float processSample (float x) noexcept
    {
        const auto out = (c[0] * x) + s0;
        s0 = (c[1] * x) - (c[3] * out) + s1;
        s1 = (c[2] * x) - (c[4] * out);

        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = out;
        return out;
    }

private:
    std::array<float, 5> c { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    float s0 = 0.0f, s1 = 0.0f;
    float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
};
