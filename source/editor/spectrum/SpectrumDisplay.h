#pragma once

#include "dsp/PowerSpectrum.h"
#include "editor/spectrum/CurveLayer.h"
#include "editor/FramePacer.h"
#include "processor/EmberluneAudioProcessor.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <vector>

/** Shows what the ducking does: the spectrum of the reverb before the ducking gain
    against the spectrum as heard, with an input meter (threshold marked) and a ducking
    meter. Runs on the message thread: 30 times a second, on the screen's vertical blank,
    a frame drains the processor's analysis FIFO, and an idle display stops repainting.

    Cheap to keep open: what never moves (the screen, the well and its grid, the scales,
    the legend, the meters' frames) is drawn once into an image, again only on a resize,
    a change of scale or of the level meter's caption. A frame blits that image under
    the parts that moved and repaints only them: where a curve moved, when one moved by a
    pixel or more, and of each meter the segments and reading that changed. The curves
    themselves are drawn into an image of the plot's own (see CurveLayer), in which a
    frame draws anew only the areas where they moved. */
class SpectrumDisplay : public juce::Component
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

    /** One frame: drains the analysis FIFO, moves the spectra and meters, and repaints
        what moved. Called 30 times a second on the screen's vertical blank; public so
        that tests and the renderer can drive the display without a screen. */
    void tick();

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

    /** Drops what the curve layer holds, so that the next paint draws it whole from the
        curves as they are, each row of the fill in the colour its gradient gives. */
    void forgetCurveLayer();

    /** How many frames the display has run. */
    int getFrameCount() const noexcept { return frames; }

    /** The heights the curves were last shown at, a point every other pixel column. */
    const std::vector<float>& getShownCurve (Stream stream) const noexcept { return stream == Stream::wet ? shownWet : shownDucked; }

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
    void pointsOnLayer (const std::vector<float>& heights, float scale, std::vector<juce::Point<float>>& points) const;
    std::vector<juce::PixelARGB> fillRowsFor (const std::vector<float>& ducked, float scale) const;
    static CurveLayer::Curves layerCurves (const std::vector<juce::Point<float>>& wet, const std::vector<juce::Point<float>>& ducked,
                                           const std::vector<juce::PixelARGB>& rows, float scale);
    void drawCurveLayer (float scale);
    bool updateCurveLayer (const std::vector<float>& wet, const std::vector<float>& ducked);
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
    int frames = 0;

    /** Whether the display can be seen, asked at each frame: while it cannot (the host
        has hidden the window), the audio thread stops feeding it and it analyses and
        paints nothing; shown again, it starts afresh. */
    bool followScreen();
    bool onScreen = true;

    // The still layer, in physical pixels, and what it was drawn for.
    juce::Image background;
    float backgroundScale = 0.0f;
    bool backgroundKeyCaption = false;

    // What the screen was last asked to show, to repaint only what moves.
    Layout layout;
    std::vector<std::pair<float, float>> pointBands; // each curve point's band, low and high edge in Hz
    std::vector<float> shownWet, shownDucked;
    MeterLook shownInput, shownDucking;

    // The curves as shown, drawn into an image of the plot's size at the pixel density
    // `layerScale` (0 while it needs drawing whole), from these points and fill colours.
    juce::Image curveLayerImage;
    float layerScale = 0.0f;
    std::vector<juce::Point<float>> wetPoints, duckedPoints;
    std::vector<juce::PixelARGB> fillRows;

    // Frames come on the screen's vertical blank, which wakes the message thread anyway:
    // a timer of our own would wake it 30 more times a second. Declared last, so that no
    // frame comes once anything above is gone.
    FramePacer pacer { 30.0, [this] { if (followScreen()) tick(); } };
    juce::VBlankAttachment vblank { this, [this] { pacer.blank (juce::Time::getMillisecondCounterHiRes()); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumDisplay)
};
