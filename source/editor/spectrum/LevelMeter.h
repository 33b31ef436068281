#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <vector>

/** One of the spectrum display's two LED meters: a column of segments, each lit by how
    far the level reaches into it, and a reading under them. The input meter (`Kind::level`)
    shows the level that drives the ducker, lit from the foot up and held at its peak for a
    while, with the ducking threshold marked; the ducking meter (`Kind::reduction`) shows
    how far the reverb is turned down, lit from the top down.

    The level moves one frame at a time (`advance`): it rises at once and falls by
    `fallDbPerFrame`. What the meter shows (each segment's brightness, the marker, the
    reading) is compared with what it showed when last painted, and only what changed is
    repainted: the segments whose brightness changed and the reading if it changed, the
    whole meter when the marker moved or changed colour.

    Only the moving parts are the meter's to paint; its frame (title, well, scale) is part
    of the display's still layer, drawn by `drawFrame`. It takes no mouse clicks and is not
    announced on its own: the display it sits in describes it. */
class LevelMeter : public juce::Component
{
public:
    static constexpr int numSegments = 24;
    static constexpr float segmentDb = 2.5f;
    /** From the top of the scale to its foot. */
    static constexpr float rangeDb = (float) numSegments * segmentDb;
    static constexpr float fallDbPerFrame = 1.5f;
    /** How many frames a level meter's peak stays before it falls with the level. */
    static constexpr int holdFrames = 45;
    /** A level meter's level for no signal at all: well under the foot of its scale. */
    static constexpr float silenceDb = -100.0f;

    enum class Kind
    {
        level,     ///< a level in dB below full scale, lit from the foot up, held, the threshold marked
        reduction  ///< a gain reduction in dB, lit from the top down
    };

    /** The ducking threshold a level meter marks, read from the parameters whenever the
        meter is drawn or compared, so that a change made behind the display's back shows
        at the next paint. */
    struct Threshold
    {
        const std::atomic<float>* db = nullptr;
        const std::atomic<float>* enabled = nullptr; ///< above 0.5 while the ducking is on
    };

    /** A meter; a level meter marks the threshold it is given. */
    LevelMeter (Kind, Threshold);
    /** A reduction meter. */
    explicit LevelMeter (Kind);

    /** Where the meter goes, in its parent's coordinates: it is laid out and drawn from
        this area, and takes the whole pixels that hold it. */
    void setArea (juce::Rectangle<float> area);

    /** One frame: the level rises to `db` at once, or falls towards it. */
    void advance (float db) noexcept;

    float getLevelDb() const noexcept { return level; }
    /** The peak held (on a reduction meter, the level itself). */
    float getHoldDb() const noexcept  { return hold; }
    /** At the foot of its scale: a level meter's peak at or under it, no reduction. */
    bool isAtRest() const noexcept;
    /** The reading under the segments: the held peak ("-" under the scale), or the
        reduction as a gain ("-6.0 dB"). */
    juce::String readingText() const;

    /** Repaints what changed since the meter was last shown, and takes it as shown. */
    void repaintWhatChanged();
    /** Takes what the meter shows now as shown, for when its owner repaints it whole. */
    void takeAsShown();

    /** The level in dB of a linear peak, `silenceDb` for none. */
    static float levelDbOfPeak (float peak) noexcept;

    /** The parts of a meter's column. */
    struct Geometry
    {
        juce::Rectangle<float> title, value, bar, segments;
    };
    static Geometry geometry (juce::Rectangle<float> area);
    static juce::Rectangle<float> segmentBounds (juce::Rectangle<float> segments, int index);

    /** The still part of a meter in `area`: its title, its well and its scale. */
    static void drawFrame (juce::Graphics&, juce::Rectangle<float> area, const juce::String& title);

    void paint (juce::Graphics&) override;

private:
    /** What the meter shows: each segment's brightness in the colour's own steps, and the
        marker and reading. */
    struct Look
    {
        std::vector<juce::uint8> segments;
        float threshold = 0.0f;
        bool enabled = false;
        juce::String reading;
    };

    Look currentLook() const;
    float segmentIntensity (int index) const noexcept;
    float thresholdDb() const noexcept;
    bool duckingOn() const noexcept;
    juce::Rectangle<int> local (juce::Rectangle<int> inParent) const noexcept;

    const Kind kind;
    const Threshold threshold;
    juce::Rectangle<float> area;
    float level, hold;
    int holdLeft = 0;
    Look shown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeter)
};
