#pragma once

#include "dsp/PowerSpectrum.h"
#include "processor/AnalysisFifo.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

/** The spectra the display shows, worked out from the samples the audio thread hands over
    in the processor's analysis FIFO: the reverb before the ducking gain ("wet") and as
    heard ("ducked"). Each frame takes what waits in the FIFO into each stream's history of
    the last `fftSize` samples and moves each stream's spectrum a quarter of the way to that
    history's (Hann window, own transform); a frame without samples lets the spectra decay
    by the same smoothing. Levels of frequency bands are read from the smoothed spectra.

    Not a component and nothing of the screen: it runs on the message thread, allocates
    nothing once made, and is driven frame by frame by whoever shows it. */
class SpectrumAnalyser
{
public:
    static constexpr int fftOrder = 12;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int numBins = fftSize / 2;

    /** The lowest level read from a spectrum, in dB; quieter bands read this. */
    static constexpr float floorDb = -96.0f;

    /** Of each bin's smoothed power, the share kept from one frame to the next; the rest
        is the power of the newest transform. Without samples the spectrum decays by it. */
    static constexpr float keptShare = 0.75f;
    static constexpr float newShare = 1.0f - keptShare;

    /** The rate a band's frequencies are read at when the processor has none yet. */
    static constexpr double fallbackSampleRate = 48000.0;

    enum class Stream
    {
        wet,    ///< the reverb before the ducking gain
        ducked  ///< the reverb as heard
    };

    SpectrumAnalyser();

    /** One frame: takes every sample waiting in `fifo` (of more than `fftSize`, only the
        last `fftSize` reach the histories), then moves both spectra towards their
        histories', or lets them decay when nothing arrived. Returns whether samples
        arrived. */
    bool runFrame (AnalysisFifo& fifo);

    /** Each bin's smoothed power, as the square of its amplitude over the number of bins
        (a full-scale sine on a bin reads 1 there). Bin 0 holds the DC offset. */
    const std::vector<float>& getPower (Stream) const noexcept;

    /** The level of the band from `lowHz` to `highHz`, in dB, at `sampleRate` (0 for a
        processor not prepared: then `fallbackSampleRate`): the mean power of the bins it
        covers, or for a band narrower than a bin the power between the two nearest bins.
        Never lower than `floorDb`, and bin 0 never counts. */
    float bandLevelDb (Stream, float lowHz, float highHz, double sampleRate) const;

    /** True while the wet spectrum lies below `floorDb` in every bin. */
    bool isBelowFloor() const;

private:
    struct Channel
    {
        std::vector<float> history = std::vector<float> ((size_t) fftSize, 0.0f);
        std::vector<float> power = std::vector<float> ((size_t) numBins, 0.0f);
    };

    const Channel& channel (Stream s) const noexcept { return s == Stream::wet ? wet : ducked; }
    bool drain (AnalysisFifo&);
    static void push (Channel&, const float* samples, int n);
    void analyse (Channel&);
    static void decay (Channel&);

    PowerSpectrum spectrum { fftOrder };
    juce::dsp::WindowingFunction<float> window { (size_t) fftSize, juce::dsp::WindowingFunction<float>::hann, true, 0.0f };
    std::vector<float> windowed = std::vector<float> ((size_t) fftSize, 0.0f);
    std::vector<float> binPower = std::vector<float> ((size_t) numBins, 0.0f);
    std::vector<float> wetScratch = std::vector<float> ((size_t) fftSize, 0.0f);
    std::vector<float> duckedScratch = std::vector<float> ((size_t) fftSize, 0.0f);
    Channel wet, ducked;

    JUCE_DECLARE_NON_COPYABLE (SpectrumAnalyser)
};
