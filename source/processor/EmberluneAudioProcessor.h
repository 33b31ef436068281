#pragma once

#include "AnalysisFifo.h"

#include "dsp/Ducker.h"
#include "dsp/LinearGlide.h"
#include "dsp/ReverbEngine.h"
#include "session/AbCompare.h"
#include "session/EditHistory.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

class UserPresetStore;

/** The plug-in: ducking gains from the dry input (or from the sidechain key while the
    host feeds one), then predelay (in milliseconds, or a note value at the host's
    tempo), plate and tone filters, then the dry/wet mix. Publishes meter values,
    analysis samples and the tempo for the editor without locks. */
class EmberluneAudioProcessor : public juce::AudioProcessor
{
public:
    EmberluneAudioProcessor();
    ~EmberluneAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;
    /** The host's bypass: the reverb runs on as ever, and the output crossfades to the
        dry input over `bypassFadeSeconds`, and back again when processing resumes. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    /** At the tempo the last block ran at. */
    double getTailLengthSeconds() const override;
    /** At a tempo, for a predelay in time with it. */
    double getTailLengthSeconds (double bpm) const;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    juce::AudioProcessorValueTreeState apvts;

    // What the editor keeps for as long as the instance lives, so that closing and
    // opening the window loses neither: undo history, the A/B slots, the user's presets
    // (read from their folder only when the editor asks).
    EditHistory history { *this };
    AbCompare abCompare { *this, history };
    UserPresetStore& getPresetStore() noexcept { return *presetStore; }

private:
    // Known here by name only: what includes the processor needs none of the preset
    // files' reading and writing.
    std::unique_ptr<UserPresetStore> presetStore;

    std::atomic<float>* mixValue = nullptr;
    std::atomic<float>* decayValue = nullptr;
    std::atomic<float>* dampingValue = nullptr;
    std::atomic<float>* predelayValue = nullptr;
    std::atomic<float>* diffusionValue = nullptr;
    std::atomic<float>* modDepthValue = nullptr;
    std::atomic<float>* modRateValue = nullptr;
    std::atomic<float>* lowCutValue = nullptr;
    std::atomic<float>* highCutValue = nullptr;
    std::atomic<float>* duckDepthValue = nullptr;
    std::atomic<float>* duckThresholdValue = nullptr;
    std::atomic<float>* duckAttackValue = nullptr;
    std::atomic<float>* duckReleaseValue = nullptr;
    std::atomic<float>* duckEnabledValue = nullptr;
    std::atomic<float>* predelaySyncValue = nullptr;
    std::atomic<float>* predelayNoteValue = nullptr;

    ReverbEngine reverb;
    Ducker ducker;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> mixSmoothed;
    // 1 while processing, 0 while bypassed, in between while switching.
    LinearGlide processedShare { 1.0f };
    bool bypassSettlePending = true;
    // Set by a state restore: the next block starts at the restored values, no glide.
    std::atomic<bool> snapSettingsPending { false };
    juce::AudioBuffer<float> wetBuffer;
    std::vector<float> duckGains, mixValues, wetMono, duckedWetMono, shareValues;

    // Whether the host's transport was playing at the last block, where the next block
    // would continue from, and whether the modulation waits to be put in step with it.
    bool transportRolling = false, alignmentPending = false;

    // The deepest gain the meter's figure was last worked out from, and that figure.
    float meterGain = 1.0f, meterDb = 0.0f;
    juce::int64 nextTimelinePosition = 0;

public:
    AnalysisFifo analysisFifo;
    /** True while a spectrum display exists; read once per block. */
    std::atomic<bool> analysisWanted { false };
    /** Gain reduction of the last processed block in dB (0..120, 0 = none). */
    std::atomic<float> duckingDb { 0.0f };
    /** Largest linear level that drove the ducker (the input's, or the key's while the
        sidechain is in use) since the display last took it (with an exchange). */
    std::atomic<float> inputPeak { 0.0f };
    /** True while the last block's ducking was keyed from the sidechain. */
    std::atomic<bool> keyInUse { false };
    /** The tempo the last block ran at: the host's, or 120 BPM where it gives none. */
    std::atomic<double> tempoBpm { 120.0 };

    static constexpr double mixRampSeconds = 0.02;
    static constexpr double bypassFadeSeconds = 0.02;

private:
    static BusesProperties makeBuses();
    void holdLegalValues();
    void ensureScratchCapacity (int numSamples);
    /** processBlock and processBlockBypassed: everything, then the crossfade towards
        the processed share's target (1 processing, 0 bypassed). */
    void process (juce::AudioBuffer<float>& buffer, float processedTarget);
    /** While the processed share glides: from the dry input in the output towards the
        processed signal beside it. */
    void crossfadeWithDry (float* dryInProcessedOutL, float* dryInProcessedOutR,
                           const float* processedL, const float* processedR, int n) noexcept;
    /** The meter's gain reduction for the block's deepest gain. */
    static float reductionDbOf (float minGain) noexcept;
    /** `playingAt`: the timeline position while the host's transport plays, else none. */
    void followTimeline (juce::Optional<juce::int64> playingAt, int numSamples) noexcept;
    /** Writes the sidechain's level per sample (the larger channel's magnitude) and
        returns true while the host feeds it; otherwise leaves the levels alone. */
    bool readKeyLevels (const juce::AudioBuffer<float>& buffer, float* levels) const noexcept;
    void pushAnalysis (const float* left, const float* right, int numSamples) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmberluneAudioProcessor)
};
