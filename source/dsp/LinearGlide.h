#pragma once

/** A setting that moves to a new value in a straight line over a fixed number of
    samples, one step per sample, instead of jumping there: what a parameter change
    needs to reach the audio without a click. A new target starts a fresh line from
    wherever the value stands; the same target again changes nothing. The last step
    lands on the target exactly, so once a glide is over the value is the one a jump
    would have set, to the last bit. */
class LinearGlide
{
public:
    LinearGlide() = default;
    explicit LinearGlide (float value) noexcept : current (value), target (value) {}

    /** The glide's length for targets set from now on, in samples (at least 1). */
    void setLength (int samples) noexcept;

    /** Sets the value and the target at once: no glide. */
    void snapTo (float value) noexcept
    {
        current = target = value;
        step = 0.0f;
        remaining = 0;
    }

    /** Ends a glide in progress at its target. */
    void snapToTarget() noexcept { snapTo (target); }

    // Here rather than out of line: the settings set their targets every block, and
    // mostly to the target they already have.
    void setTarget (float newTarget) noexcept
    {
        if (newTarget == target)
            return;

        target = newTarget;
        remaining = length;
        step = (target - current) / (float) length;
    }

    bool isGliding() const noexcept       { return remaining > 0; }
    float getCurrent() const noexcept     { return current; }
    float getTarget() const noexcept      { return target; }

    /** The value at the next sample. */
    float next() noexcept
    {
        if (remaining > 0)
        {
            if (--remaining == 0)
                current = target;
            else
                current += step;
        }

        return current;
    }

    /** The values of the next n samples, as n calls of next() give them. */
    void fill (float* out, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            out[i] = next();
    }

    /** Moves n samples on, as n calls of next() would. */
    void skip (int n) noexcept
    {
        for (int i = 0; i < n && remaining > 0; ++i)
            next();
    }

private:
    float current = 0.0f, target = 0.0f, step = 0.0f;
    int remaining = 0, length = 1;
};
