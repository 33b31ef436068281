#pragma once

#include "dsp/PowerSpectrum.h"
#include "processor/EmberluneAudioProcessor.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <vector>

/** Shows what the ducking does: the spectrum of the reverb before the ducking gain
    against the spectrum as heard, with an input meter (threshold marked) and a ducking
    meter. Runs on the message thread: a 30 Hz timer drains the processor's analysis
    FIFO, and an idle display stops repainting.

    Cheap to keep open: what never moves (the screen, the well and its grid, the scales,
    the legend, the meters' frames) is drawn once into an image, again only on a resize,
    a change of scale or of the level meter's caption. A frame blits that image under
    the parts that moved and repaints only them: the plot from the highest curve down,
    when a curve moved by a pixel or more, and of each meter the segments and reading
    that changed. The curves themselves are drawn into an image of their own (see
    CurveLayer), again only when they move. */
class SpectrumDisplay : public juce::Component,
                        private juce::Timer
{
public:
    static constexpr int fftOrder = 12;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int numBins = fftSize / 2;
    static constexpr int holdTickCount = 45;
    static constexpr float meterFallDb = 1.5f;
    static constexpr float minDb = -96.0f;

    explicit SpectrumDisplay (EmberluneAudioProcessor& p);
    ~SpectrumDisplay() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** One timer tick; public so that tests can drive the display without waiting. */
    void timerCallback() override;

    /** Where everything goes for the given bounds. */
    struct Layout
    {
        juce::Rectangle<float> legendRow, scaleArea, plot, labelStrip, inputArea, duckingArea;
    };
    static Layout computeLayout (juce::Rectangle<float> bounds);

    /** The meter frame's bar and LED segment area inside a meter column. */
    struct MeterGeometry
    {
        juce::Rectangle<float> title, value, bar, segments;
    };
    static MeterGeometry meterGeometry (juce::Rectangle<float> meterArea);
    static juce::Rectangle<float> segmentBounds (juce::Rectangle<float> segments, int index);

    static float xForFrequency (float hz, juce::Rectangle<float> plot);
    static float frequencyForX (float x, juce::Rectangle<float> plot);
    static float yForDb (float db, juce::Rectangle<float> plot);

    enum class Stream { wet, ducked };

    /** Level of a frequency band in dB, read from the smoothed spectrum. */
    float bandLevelDb (Stream stream, float lowHz, float highHz) const;
    const std::vector<float>& getPower (Stream stream) const noexcept;

    float getDuckMeterDb() const noexcept   { return duckMeterDb; }
    float getInputLevelDb() const noexcept  { return inputLevelDb; }
    float getInputHoldDb() const noexcept   { return inputHoldDb; }
    juce::String inputValueText() const;
    /** The level meter shows what drives the ducker: the input, or the sidechain key. */
    juce::String getInputCaption() const    { return keyCaption ? "Key" : "Input"; }
    juce::String duckingValueText() const;

private:
    struct AnalysisChannel
    {
        std::vector<float> history = std::vector<float> ((size_t) fftSize, 0.0f);
        std::vector<float> power = std::vector<float> ((size_t) numBins, 0.0f);
    };

    const AnalysisChannel& channel (Stream s) const noexcept { return s == Stream::wet ? wetChannel : duckedChannel; }

    static void pushSamples (AnalysisChannel&, const float* samples, int n);
    void analyse (AnalysisChannel&);
    static float bandLevelDb (const AnalysisChannel&, float lowHz, float highHz, double sampleRate);
    std::vector<float> curveHeights (const AnalysisChannel&, juce::Rectangle<float> area) const;
    static juce::Path makeCurve (const std::vector<float>& heights, juce::Rectangle<float> area);
    void drawBackground (juce::Graphics&) const;
    void drawStillLayer (juce::Graphics&, float scale, juce::Rectangle<int> covered) const;
    static void drawImagePiece (juce::Graphics&, const juce::Image&, juce::Rectangle<int> imageArea,
                                juce::Rectangle<int> piece, float scale);
    void drawCurveLayer (float scale);
    void drawCurves (juce::Graphics&, juce::Rectangle<float> area) const;
    static void drawMeterFrame (juce::Graphics&, juce::Rectangle<float> area, const juce::String& title);
    void drawInputMeter (juce::Graphics&, juce::Rectangle<float> area) const;
    void drawDuckingMeter (juce::Graphics&, juce::Rectangle<float> area) const;
    static void drawLegendItem (juce::Graphics&, juce::Rectangle<float>& row, juce::Colour, const juce::String& text);

    /** What a meter shows: each segment's brightness in the colour's own steps, and the
        marker and reading. A meter repaints when this changes. */
    struct MeterLook
    {
        std::vector<juce::uint8> segments;
        float threshold = 0.0f;
        bool enabled = false;
        juce::String reading;
        bool operator== (const MeterLook& o) const
        {
            return segments == o.segments && threshold == o.threshold && enabled == o.enabled && reading == o.reading;
        }
    };
    MeterLook inputMeterLook() const;
    MeterLook duckingMeterLook() const;
    void repaintWhatMoved (bool everything);

    EmberluneAudioProcessor& processor;
    std::atomic<float>* thresholdParam;
    std::atomic<float>* enabledParam;
    PowerSpectrum spectrum { fftOrder };
    juce::dsp::WindowingFunction<float> window { (size_t) fftSize, juce::dsp::WindowingFunction<float>::hann, true, 0.0f };
    std::vector<float> windowed = std::vector<float> ((size_t) fftSize, 0.0f);
    std::vector<float> binPower = std::vector<float> ((size_t) numBins, 0.0f);
    std::vector<float> wetScratch = std::vector<float> ((size_t) fftSize, 0.0f);
    std::vector<float> duckedScratch = std::vector<float> ((size_t) fftSize, 0.0f);
    AnalysisChannel wetChannel, duckedChannel;
    float duckMeterDb = 0.0f;
    float inputLevelDb = -100.0f;
    float inputHoldDb = -100.0f;
    int holdTicks = 0;
    float lastThreshold;
    bool lastEnabled;
    bool keyCaption = false;
    bool wasSilent = false;

    // The still layer, in physical pixels, and what it was drawn for.
    juce::Image background;
    float backgroundScale = 0.0f;
    bool backgroundKeyCaption = false;

    // What the screen was last asked to show, to repaint only what moves.
    Layout layout;
    std::vector<std::pair<float, float>> pointBands; // each curve point's band, low and high edge in Hz
    std::vector<float> shownWet, shownDucked;
    MeterLook shownInput, shownDucking;

    // The curves as shown, drawn into an image of their own when they move: the part of
    // the plot from above the curves down (`curveLayerArea`, in the display's pixels).
    juce::Image curveLayerImage, curveLayer;
    juce::Rectangle<int> curveLayerArea;
    std::vector<juce::Point<float>> wetPoints, duckedPoints;
    std::vector<juce::PixelARGB> fillRows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumDisplay)
};
