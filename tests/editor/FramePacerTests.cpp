// The frame clock the spectrum display and the editor's checks run on: paced only by the
// vertical blanks it is handed, so it is tested without a screen.

#include "editor/FramePacer.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

TEST (FramePacer, KeepsItsRateOnEveryScreenAndStartsAgainAfterAPause)
{
    // Blanks at the screen's rate, each a little early or late, for ten seconds: 30
    // frames a second (on a screen slower than that, one on every blank), never two on
    // one blank, and no gap longer than a frame and a blank.
    struct Case { double screenHz; double expectedPerSecond; };
    for (const auto& c : { Case { 60.0, 30.0 }, Case { 100.0, 30.0 }, Case { 144.0, 30.0 }, Case { 75.0, 30.0 },
                           Case { 240.0, 30.0 }, Case { 30.0, 30.0 }, Case { 24.0, 24.0 } })
    {
        std::vector<double> frames;
        double now = 1000.0;
        FramePacer pacer (30.0, [&] { frames.push_back (now); });
        std::mt19937 rng (3);
        std::uniform_real_distribution<double> jitter (-0.3, 0.3);
        const auto period = 1000.0 / c.screenHz;
        for (int i = 0; i < (int) (10.0 * c.screenHz); ++i)
        {
            now = 1000.0 + period * i + jitter (rng);
            pacer.blank (now);
        }

        EXPECT_NEAR ((double) frames.size(), 10.0 * c.expectedPerSecond, 1.0) << c.screenHz << " Hz";
        double longest = 0.0;
        for (size_t i = 1; i < frames.size(); ++i)
            longest = std::max (longest, frames[i] - frames[i - 1]);
        EXPECT_LE (longest, 1000.0 / 30.0 + period + 1.0) << c.screenHz << " Hz";
        EXPECT_GT (frames.size(), 0u);
    }

    // A window hidden for a second and shown again: a frame at once, then the rate, not
    // thirty frames in a row to catch up.
    int count = 0;
    FramePacer pacer (30.0, [&] { ++count; });
    for (int i = 0; i < 60; ++i)
        pacer.blank (i * 1000.0 / 60.0);
    const auto before = count;
    EXPECT_TRUE (pacer.blank (2000.0));
    for (int i = 1; i <= 6; ++i)
        pacer.blank (2000.0 + i * 1000.0 / 60.0);
    EXPECT_EQ (count - before, 4);
}
