#include "ToneFilterChain.h"


#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
 #include <emmintrin.h>
 #define EMBERLUNE_TONE_FILTERS_SSE2 1
#else
 #define EMBERLUNE_TONE_FILTERS_SSE2 0
#endif

#if EMBERLUNE_TONE_FILTERS_SSE2
namespace
{
/** Four sections in the lanes of SSE registers: low cut left, low cut right, high cut
    left, high cut right. */
struct FourSections
{
    __m128 b0, b1, b2, a1, a2;
    __m128 s0, s1, x1, x2, y1, y2;

    explicit FourSections (const float (&lanes)[11][4]) noexcept
        : b0 (_mm_load_ps (lanes[0])), b1 (_mm_load_ps (lanes[1])), b2 (_mm_load_ps (lanes[2])),
          a1 (_mm_load_ps (lanes[3])), a2 (_mm_load_ps (lanes[4])),
          s0 (_mm_load_ps (lanes[5])), s1 (_mm_load_ps (lanes[6])), x1 (_mm_load_ps (lanes[7])),
          x2 (_mm_load_ps (lanes[8])), y1 (_mm_load_ps (lanes[9])), y2 (_mm_load_ps (lanes[10]))
    {
    }

    void storeState (float (&lanes)[11][4]) const noexcept
    {
        _mm_store_ps (lanes[5], s0);
        _mm_store_ps (lanes[6], s1);
        _mm_store_ps (lanes[7], x1);
        _mm_store_ps (lanes[8], x2);
        _mm_store_ps (lanes[9], y1);
        _mm_store_ps (lanes[10], y2);
    }

    /** ToneFilter::processSample, lane by lane. */
    __m128 step (__m128 x) noexcept
    {
        const auto out = _mm_add_ps (_mm_mul_ps (b0, x), s0);
        s0 = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (b1, x), _mm_mul_ps (a1, out)), s1);
        s1 = _mm_sub_ps (_mm_mul_ps (b2, x), _mm_mul_ps (a2, out));
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = out;
        return out;
    }

    /** Lanes 0 and 1 from `low`, lanes 2 and 3 from `high`. */
    static __m128 join (__m128 low, __m128 high) noexcept { return _mm_shuffle_ps (low, high, _MM_SHUFFLE (3, 2, 1, 0)); }

    /** Takes the low-cut lanes of the state from `before` (keepLow) or its high-cut lanes. */
    void keepLanes (const FourSections& before, bool keepLow) noexcept
    {
        auto keep = [keepLow] (__m128& now, __m128 then) { now = keepLow ? join (then, now) : join (now, then); };
        keep (s0, before.s0);
        keep (s1, before.s1);
        keep (x1, before.x1);
        keep (x2, before.x2);
        keep (y1, before.y1);
        keep (y2, before.y2);
    }
};

/** Lane 2 to `left`, lane 3 to `right`: the high cuts' outputs. */
inline void storeHighLanes (__m128 out, float* left, float* right) noexcept
{
    _mm_store_ss (left, _mm_movehl_ps (out, out));
    _mm_store_ss (right, _mm_shuffle_ps (out, out, _MM_SHUFFLE (3, 3, 3, 3)));
}

/** Samples for the low-cut lanes, the previous low-cut outputs for the high-cut lanes. */
inline __m128 nextInput (const float* left, const float* right, __m128 previousOut) noexcept
{
    return _mm_movelh_ps (_mm_unpacklo_ps (_mm_load_ss (left), _mm_load_ss (right)), previousOut);
}
} // namespace
#endif

void ToneFilterChain::load (const ToneFilter& lowCutLeft, const ToneFilter& lowCutRight,
                            const ToneFilter& highCutLeft, const ToneFilter& highCutRight) noexcept
{
    const ToneFilter* const sections[4] { &lowCutLeft, &lowCutRight, &highCutLeft, &highCutRight };

    for (int k = 0; k < 4; ++k)
    {
        const auto& c = sections[k]->getCoefficients();
        const auto state = sections[k]->getState();
        const float values[numValues] { c[0], c[1], c[2], c[3], c[4],
                                        state.s0, state.s1, state.x1, state.x2, state.y1, state.y2 };
        for (int v = 0; v < numValues; ++v)
            lanes[v][k] = values[v];
    }
}

ToneFilter::State ToneFilterChain::getState (int k) const noexcept
{
    return { lanes[5][k], lanes[6][k], lanes[7][k], lanes[8][k], lanes[9][k], lanes[10][k] };
}

void ToneFilterChain::store (ToneFilter& lowCutLeft, ToneFilter& lowCutRight,
                             ToneFilter& highCutLeft, ToneFilter& highCutRight) const noexcept
{
    ToneFilter* const sections[4] { &lowCutLeft, &lowCutRight, &highCutLeft, &highCutRight };

    for (int k = 0; k < 4; ++k)
        sections[k]->setState (getState (k));
}

void ToneFilterChain::process (float* left, float* right, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

#if EMBERLUNE_TONE_FILTERS_SSE2
    FourSections f (lanes);

    // First step: the low cuts take sample 0; the high cuts have no input yet, so they
    // keep their state.
    auto before = f;
    auto out = f.step (nextInput (left, right, _mm_setzero_ps()));
    f.keepLanes (before, false);

    // Then each step finishes sample i - 1 in the high cuts while the low cuts take i.
    for (int i = 1; i < numSamples; ++i)
    {
        out = f.step (nextInput (left + i, right + i, out));
        storeHighLanes (out, left + i - 1, right + i - 1);
    }

    // Last step: the high cuts take the last sample; the low cuts keep their state.
    before = f;
    out = f.step (_mm_movelh_ps (_mm_setzero_ps(), out));
    f.keepLanes (before, true);
    storeHighLanes (out, left + numSamples - 1, right + numSamples - 1);

    f.storeState (lanes);
#else
    // The sections as filters of their own, in locals the compiler can keep in registers.
    ToneFilter sections[4];
    for (int k = 0; k < 4; ++k)
    {
        sections[k].setNormalisedCoefficients ({ lanes[0][k], lanes[1][k], lanes[2][k], lanes[3][k], lanes[4][k] });
        sections[k].setState (getState (k));
    }

    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = sections[2].processSample (sections[0].processSample (left[i]));
        right[i] = sections[3].processSample (sections[1].processSample (right[i]));
    }

    for (int k = 0; k < 4; ++k)
    {
        const auto state = sections[k].getState();
        const float values[6] { state.s0, state.s1, state.x1, state.x2, state.y1, state.y2 };
        for (int v = 0; v < 6; ++v)
            lanes[numCoefficients + v][k] = values[v];
    }
#endif
}
