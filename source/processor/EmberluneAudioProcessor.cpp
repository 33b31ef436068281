#include "EmberluneAudioProcessor.h"

#include "LeadingNumber.h"
#include "NoteValue.h"
#include "ParamIDs.h"
#include "ParameterLayout.h"

#include "dsp/SameBits.h"
#include "editor/EmberluneAudioProcessorEditor.h"
#include "presets/UserPresetStore.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
 #include <emmintrin.h>
 #define EMBERLUNE_PROCESSOR_SSE2 1
#else
 #define EMBERLUNE_PROCESSOR_SSE2 0
#endif

namespace
{
#if EMBERLUNE_PROCESSOR_SSE2
/** Denormals off while it lives (flush to zero, and denormals read as zero), as
    juce::ScopedNoDenormals has it, but inline, and writing the control register only
    where they were on: most hosts have switched them off already. */
class DenormalsOff
{
public:
    DenormalsOff() noexcept : before (_mm_getcsr())
    {
        if ((before & flushBits) != flushBits)
            _mm_setcsr (before | flushBits);
    }

    ~DenormalsOff()
    {
        if ((before & flushBits) != flushBits)
            _mm_setcsr (before);
    }

    DenormalsOff (const DenormalsOff&) = delete;
    DenormalsOff& operator= (const DenormalsOff&) = delete;

private:
    static constexpr unsigned int flushBits = 0x8040; // flush to zero, denormals are zero
    const unsigned int before;
};
#else
using DenormalsOff = juce::ScopedNoDenormals;
#endif

inline float mixAt (float steady, int) noexcept               { return steady; }
inline float mixAt (const float* perSample, int i) noexcept   { return perSample[i]; }

/** The ducker's gains, or none where they are all exactly 1. Times 1 the mix stays
    itself, and a subnormal mix, which the multiplication would flush to zero, is read
    as zero by the multiplication after it (processing runs with denormals off):
    leaving the multiplication out changes no output bit. */
struct UnityGains {};
inline float wetGainOf (float mix, const float* gains, int i) noexcept  { return mix * gains[i]; }
inline float wetGainOf (float mix, UnityGains, int) noexcept             { return mix; }

/** The largest of the values and `start`, as std::max taken sample by sample gives it
    (a NaN is passed over), and the smallest. The compiler leaves such a loop scalar, as
    it cannot know that no value is -0 (where the order would pick the sign); levels
    and gains never are, so four lanes at a time give the same. */
float largestOf (const float* values, int n, float start) noexcept
{
    int i = 0;
#if EMBERLUNE_PROCESSOR_SSE2
    if (n >= 4)
    {
        // maxps keeps its second operand unless the first is larger: a NaN never wins.
        auto lanes = _mm_set1_ps (start);
        for (; i + 4 <= n; i += 4)
            lanes = _mm_max_ps (_mm_loadu_ps (values + i), lanes);

        alignas (16) float each[4];
        _mm_store_ps (each, lanes);
        start = std::max (std::max (each[0], each[1]), std::max (each[2], each[3]));
    }
#endif
    for (; i < n; ++i)
        start = std::max (start, values[i]);
    return start;
}

float smallestOf (const float* values, int n, float start) noexcept
{
    int i = 0;
#if EMBERLUNE_PROCESSOR_SSE2
    if (n >= 4)
    {
        auto lanes = _mm_set1_ps (start);
        for (; i + 4 <= n; i += 4)
            lanes = _mm_min_ps (_mm_loadu_ps (values + i), lanes);

        alignas (16) float each[4];
        _mm_store_ps (each, lanes);
        start = std::min (std::min (each[0], each[1]), std::min (each[2], each[3]));
    }
#endif
    for (; i < n; ++i)
        start = std::min (start, values[i]);
    return start;
}

/** The larger channel's magnitude per sample: the level the ducker follows. The levels
    are scratch of their own, which spares the compiler's overlap checks. Returns the
    largest of them (and 0), as largestOf would, from the same pass. */
float levelsOf (const float* __restrict left, const float* __restrict right, float* __restrict levels, int n) noexcept
{
    auto peak = 0.0f;
    int i = 0;
#if EMBERLUNE_PROCESSOR_SSE2
    if (n >= 4)
    {
        // maxps (|l|, |r|) is |l| where |l| > |r|, else |r|: std::max (|r|, |l|), a NaN
        // included.
        const auto magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        auto lanes = _mm_setzero_ps();
        for (; i + 4 <= n; i += 4)
        {
            const auto l = _mm_and_ps (_mm_loadu_ps (left + i), magnitude);
            const auto r = _mm_and_ps (_mm_loadu_ps (right + i), magnitude);
            const auto level = _mm_max_ps (l, r);
            _mm_storeu_ps (levels + i, level);
            lanes = _mm_max_ps (level, lanes);
        }

        alignas (16) float each[4];
        _mm_store_ps (each, lanes);
        peak = std::max (std::max (each[0], each[1]), std::max (each[2], each[3]));
    }
#endif
    for (; i < n; ++i)
    {
        levels[i] = std::max (std::abs (right[i]), std::abs (left[i]));
        peak = std::max (peak, levels[i]);
    }
    return peak;
}

/** The dry/wet mix, written over the reverb (`intoWet`) or over the dry signal: each
    output is one of its inputs, and the other input and the gains are other memory,
    which spares the compiler's overlap checks. */
template <bool intoWet, typename Mix, typename Gains>
void mixInto (float* __restrict outL, float* __restrict outR, const float* __restrict otherL,
              const float* __restrict otherR, Gains gains, Mix mix, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const auto m = mixAt (mix, i);
        const auto wetGain = wetGainOf (m, gains, i);
        const auto dryGain = 1.0f - m;
        const auto wetL = intoWet ? outL[i] : otherL[i], dryL = intoWet ? otherL[i] : outL[i];
        const auto wetR = intoWet ? outR[i] : otherR[i], dryR = intoWet ? otherR[i] : outR[i];
        outL[i] = wetGain * wetL + dryGain * dryL;
        outR[i] = wetGain * wetR + dryGain * dryR;
    }
}
} // namespace

juce::AudioProcessor::BusesProperties EmberluneAudioProcessor::makeBuses()
{
    auto buses = juce::AudioProcessor::BusesProperties()
                     .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                     .withOutput ("Output", juce::AudioChannelSet::stereo(), true);

    // An optional key for the ducker, off until the host switches it on. LV2 cannot
    // switch a bus on or off (the framework's LV2 client enables every bus, and a host
    // may leave the ports unconnected, which would key the ducker from silence), and the
    // standalone app has nothing to key from, so those two go without.
    const auto format = juce::PluginHostType::getPluginLoadedAs();
    if (format != juce::AudioProcessor::wrapperType_LV2 && format != juce::AudioProcessor::wrapperType_Standalone)
        buses = buses.withInput ("Sidechain", juce::AudioChannelSet::stereo(), false);

    return buses;
}

EmberluneAudioProcessor::EmberluneAudioProcessor()
    : juce::AudioProcessor (makeBuses()),
      apvts (*this, nullptr, "PARAMETERS", createParameterLayout()),
      presetStore (std::make_unique<UserPresetStore>())
{
    mixValue           = apvts.getRawParameterValue (ParamIDs::mix);
    decayValue         = apvts.getRawParameterValue (ParamIDs::decay);
    dampingValue       = apvts.getRawParameterValue (ParamIDs::damping);
    predelayValue      = apvts.getRawParameterValue (ParamIDs::predelay);
    diffusionValue     = apvts.getRawParameterValue (ParamIDs::diffusion);
    modDepthValue      = apvts.getRawParameterValue (ParamIDs::modDepth);
    modRateValue       = apvts.getRawParameterValue (ParamIDs::modRate);
    lowCutValue        = apvts.getRawParameterValue (ParamIDs::lowCut);
    highCutValue       = apvts.getRawParameterValue (ParamIDs::highCut);
    duckDepthValue     = apvts.getRawParameterValue (ParamIDs::duckDepth);
    duckThresholdValue = apvts.getRawParameterValue (ParamIDs::duckThreshold);
    duckAttackValue    = apvts.getRawParameterValue (ParamIDs::duckAttack);
    duckReleaseValue   = apvts.getRawParameterValue (ParamIDs::duckRelease);
    duckEnabledValue   = apvts.getRawParameterValue (ParamIDs::duckEnabled);
    predelaySyncValue  = apvts.getRawParameterValue (ParamIDs::predelaySync);
    predelayNoteValue  = apvts.getRawParameterValue (ParamIDs::predelayNote);

    holdLegalValues();
}

void EmberluneAudioProcessor::holdLegalValues()
{
    // The framework starts the values the audio reads, and the saved tree, at the
    // defaults unsnapped (249.99998 Hz for a Low Cut of 250), and JUCE 8 passes on no
    // later value within a rounding error of the one held, so a restore of 250 would
    // leave 249.99998 there on JUCE 8 and not on JUCE 7. Each is set to its parameter's
    // own legal value, so that an instance holds, plays and saves the same values
    // whichever framework built it.
    for (auto* p : getParameters())
    {
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (param == nullptr)
            continue;

        const auto legal = param->convertFrom0to1 (param->getValue());
        apvts.getRawParameterValue (param->paramID)->store (legal);

        auto entry = apvts.state.getChildWithProperty ("id", param->paramID);
        if (entry.isValid() && ! ((float) entry.getProperty ("value") == legal))
            entry.setProperty ("value", legal, nullptr);
    }
}

EmberluneAudioProcessor::~EmberluneAudioProcessor() = default;

const juce::String EmberluneAudioProcessor::getName() const
{
    return "Emberlune";
}

void EmberluneAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    reverb.prepare (sampleRate, maximumExpectedSamplesPerBlock);
    ducker.prepare (sampleRate);

    mixSmoothed.reset (sampleRate, mixRampSeconds);
    mixSmoothed.setCurrentAndTargetValue (mixValue->load() * 0.01f);

    processedShare.setLength ((int) std::lround (bypassFadeSeconds * sampleRate));
    bypassSettlePending = true;

    ensureScratchCapacity (maximumExpectedSamplesPerBlock);
    meterGain = 1.0f;
    meterDb = reductionDbOf (meterGain);
    duckingDb.store (0.0f);
    transportRolling = false;
    alignmentPending = false;
}

void EmberluneAudioProcessor::releaseResources()
{
    // Everything stays allocated: hosts often release and prepare again right away.
}

void EmberluneAudioProcessor::ensureScratchCapacity (int numSamples)
{
    if (wetBuffer.getNumSamples() >= numSamples)
        return;

    wetBuffer.setSize (2, numSamples, false, false, true);
    duckGains.resize ((size_t) numSamples);
    mixValues.resize ((size_t) numSamples);
    wetMono.resize ((size_t) numSamples);
    duckedWetMono.resize ((size_t) numSamples);
    shareValues.resize ((size_t) numSamples);
}

void EmberluneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, 1.0f);
}

void EmberluneAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, 0.0f);
}

void EmberluneAudioProcessor::process (juce::AudioBuffer<float>& buffer, float processedTarget)
{
    const DenormalsOff noDenormals;

    const auto n = buffer.getNumSamples();

    if (n == 0 || buffer.getNumChannels() < 2)
        return;

    ensureScratchCapacity (n);

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);

    // Levels first, then the ducker turns them into gains in place. While the host feeds
    // the sidechain, its level drives the ducker instead of the input's. Its channels
    // follow the main input's in the buffer, so they are read before a mono input is
    // copied to the right channel, which may be one of them.
    auto* gains = duckGains.data();
    const auto keyed = readKeyLevels (buffer, gains);
    keyInUse.store (keyed);

    // A mono input arrives on the left channel only; the right may hold leftovers.
    if (getMainBusNumInputChannels() < 2)
        std::copy (left, left + n, right);

    // The input stays in the buffer as the dry signal until the mix, and the reverb goes
    // beside it: nothing is copied aside.
    auto* wetL = wetBuffer.getWritePointer (0);
    auto* wetR = wetBuffer.getWritePointer (1);

    // Settings glide to new values, so that automation and presets never click, except
    // where nothing can be heard to glide, while the reverb holds nothing at all (before
    // the first sound, after a tail has died), and after a restored state, from which
    // playback starts as from a fresh instance that began with it, the mix included:
    // a host that reopens a project, or renders it again, gets the same samples.
    const auto restored = snapSettingsPending.exchange (false);
    const auto snapSettings = restored || reverb.isEmpty();

    const auto duckOn = duckEnabledValue->load() > 0.5f;
    ducker.setParameters (duckOn ? duckDepthValue->load() : 0.0f,
                          duckThresholdValue->load(),
                          duckAttackValue->load(),
                          duckReleaseValue->load());
    if (snapSettings)
        ducker.snapParameters();

    const auto blockPeak = keyed ? largestOf (gains, n, 0.0f) : levelsOf (left, right, gains, n);
    // Mostly nothing is reduced, and every gain would be 1: then none are written.
    const auto unity = ducker.processUnlessUnity (gains, n);
    const auto minGain = unity ? 1.0f : smallestOf (gains, n, 1.0f);

    // The logarithm only when the deepest gain moved: while nothing is reduced, every
    // block's is 1.
    if (! emberlune::sameBits (minGain, meterGain))
    {
        meterGain = minGain;
        meterDb = reductionDbOf (minGain);
    }
    duckingDb.store (meterDb);

    if (blockPeak > inputPeak.load())
        inputPeak.store (blockPeak);

    ReverbParams params;
    params.decaySeconds = decayValue->load();
    params.damping      = dampingValue->load() * 0.01f;
    params.preDelayMs   = predelayValue->load();
    params.diffusion    = diffusionValue->load() * 0.01f;
    params.modDepth     = modDepthValue->load() * 0.01f;
    params.modRateHz    = modRateValue->load();
    params.lowCutHz     = lowCutValue->load();
    params.highCutHz    = highCutValue->load();

    // The host's transport, once per block: its tempo for a predelay in time with the
    // song (120 BPM where it tells none), its position for the modulation.
    // (Only what is used is kept: without a play head, no position is made at all.)
    auto bpm = NoteValue::fallbackBpm;
    juce::Optional<juce::int64> playingAt;

    if (auto* head = getPlayHead())
    {
        if (const auto position = head->getPosition())
        {
            if (const auto hostBpm = position->getBpm())
                bpm = NoteValue::usableBpm (*hostBpm);
            if (position->getIsPlaying())
                playingAt = position->getTimeInSamples();
        }
    }
    tempoBpm.store (bpm);

    if (predelaySyncValue->load() > 0.5f)
    {
        params.preDelayQuarterNotes = NoteValue::at ((int) predelayNoteValue->load()).quarterNotes();
        params.tempoBpm = bpm;
    }

    reverb.setParameters (params);
    if (snapSettings)
        reverb.snapParameters();
    followTimeline (playingAt, n);
    reverb.process (left, right, wetL, wetR, n);

    if (analysisWanted.load())
    {
        if (unity)
            std::fill_n (gains, n, 1.0f);
        pushAnalysis (wetL, wetR, n);
    }

    mixSmoothed.setTargetValue (mixValue->load() * 0.01f);
    if (restored)
        mixSmoothed.setCurrentAndTargetValue (mixSmoothed.getTargetValue());

    // The mix: while it glides, its per-sample values come first (the smoother is
    // serial), then one pass applies them; otherwise it is one number for the block.
    const auto mixGliding = mixSmoothed.isSmoothing();
    const auto steadyMix = mixSmoothed.getTargetValue();
    auto* mixes = mixValues.data();

    if (mixGliding)
        for (int i = 0; i < n; ++i)
            mixes[i] = mixSmoothed.getNextValue();

    // The host's bypass, and the return from it. The first block after prepare starts
    // in whichever state the host asks for.
    processedShare.setTarget (processedTarget);
    if (bypassSettlePending)
    {
        processedShare.snapToTarget();
        bypassSettlePending = false;
    }

    // The mix goes straight to the output, over the dry signal it reads sample by sample,
    // unless a crossfade with the dry signal follows (then it goes over the reverb beside
    // it), or the output is the dry signal alone (which is already there).
    const auto crossfading = processedShare.isGliding();

    if (! crossfading && processedShare.getCurrent() == 0.0f)
        return;

    auto mix = [&] (auto intoWet, auto gainsOrUnity)
    {
        constexpr bool overWet = decltype (intoWet)::value;
        auto* outL = overWet ? wetL : left;
        auto* outR = overWet ? wetR : right;
        const auto* otherL = overWet ? left : wetL;
        const auto* otherR = overWet ? right : wetR;

        if (mixGliding)
            mixInto<overWet> (outL, outR, otherL, otherR, gainsOrUnity, (const float*) mixes, n);
        else
            mixInto<overWet> (outL, outR, otherL, otherR, gainsOrUnity, steadyMix, n);
    };
    auto mixWithGains = [&] (auto intoWet)
    {
        if (unity)
            mix (intoWet, UnityGains {});
        else
            mix (intoWet, (const float*) gains);
    };

    if (! crossfading)
    {
        mixWithGains (std::false_type {});
        return;
    }

    mixWithGains (std::true_type {});

    crossfadeWithDry (left, right, wetL, wetR, n);
}

void EmberluneAudioProcessor::crossfadeWithDry (float* dryInProcessedOutL, float* dryInProcessedOutR,
                                                const float* processedL, const float* processedR, int n) noexcept
{
    auto* shares = shareValues.data();
    processedShare.fill (shares, n);

    auto* left = dryInProcessedOutL;
    auto* right = dryInProcessedOutR;

    for (int i = 0; i < n; ++i)
    {
        left[i] = left[i] + (processedL[i] - left[i]) * shares[i];
        right[i] = right[i] + (processedR[i] - right[i]) * shares[i];
    }
}

float EmberluneAudioProcessor::reductionDbOf (float minGain) noexcept
{
    const auto gainDb = minGain > 0.0f ? std::max (20.0f * std::log10 (minGain), -120.0f) : -120.0f;
    return 0.0f - gainDb; // +0, never -0, when nothing was reduced
}

bool EmberluneAudioProcessor::readKeyLevels (const juce::AudioBuffer<float>& buffer, float* levels) const noexcept
{
    const auto* key = getBus (true, 1);

    // None while the host leaves it off (its layout is then disabled, of no channels):
    // the count is kept by the framework, where asking whether it is enabled counts
    // the layout's channels again.
    const auto count = key == nullptr ? 0 : key->getNumberOfChannels();

    if (count == 0)
        return false;

    const auto first = key->getChannelIndexInProcessBlockBuffer (0);

    if (first < 0 || first + count > buffer.getNumChannels())
        return false;

    const auto n = buffer.getNumSamples();
    const auto* keyL = buffer.getReadPointer (first);

    if (count < 2)
    {
        for (int i = 0; i < n; ++i)
            levels[i] = std::abs (keyL[i]);
    }
    else
    {
        const auto* keyR = buffer.getReadPointer (first + 1);
        for (int i = 0; i < n; ++i)
            levels[i] = std::max (std::abs (keyR[i]), std::abs (keyL[i]));
    }

    return true;
}

void EmberluneAudioProcessor::followTimeline (juce::Optional<juce::int64> position, int numSamples) noexcept
{
    // Hosts keep processing while they idle, so a free-running modulation oscillator
    // would start every export or bounce at another phase and no two renders would
    // match. While the host plays, the oscillator is tied to its timeline instead: it
    // stands where it would be had it run from the timeline's zero, whatever happened
    // before and however the host cuts the blocks. Without a play head, or while
    // stopped, it runs freely as it always has.
    if (! position.hasValue())
    {
        transportRolling = false;
        alignmentPending = false;
        reverb.releaseModulation();
        return;
    }

    // Any block that does not continue where the last one ended starts playback afresh,
    // a block at the same position as the last one too: hosts report their pre-roll
    // blocks at the start position (Ardour does before an export), and the last of them
    // is where playback really begins.
    const auto now = *position;
    if (! transportRolling || now != nextTimelinePosition)
    {
        alignmentPending = true;
        reverb.releaseModulation();
    }

    // Moving the oscillator while the plate rings would step its modulated delays and
    // click (at every loop turn, say), so until the plate is empty it runs on freely
    // from where it was. A render that can be repeated starts from an empty plate
    // anyway: before it the host idled in silence until the tail had died away. A host
    // that never moves the position on (some send it only when it changes) so holds
    // the oscillator only while nothing sounds.
    if (alignmentPending && reverb.isEmpty())
    {
        reverb.alignModulation (now);
        alignmentPending = false;
    }

    transportRolling = true;
    nextTimelinePosition = now + numSamples;
}

void EmberluneAudioProcessor::pushAnalysis (const float* left, const float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto w = (left[i] + right[i]) * 0.5f;
        wetMono[(size_t) i] = w;
        duckedWetMono[(size_t) i] = w * duckGains[(size_t) i];
    }

    // Unread samples are never overwritten: whatever does not fit is dropped.
    const auto k = std::min (analysisFifo.fifo.getFreeSpace(), numSamples);
    const auto scope = analysisFifo.fifo.write (k);

    auto copyRegion = [this] (int fifoStart, int sourceStart, int count)
    {
        if (count <= 0)
            return;

        std::copy_n (wetMono.data() + sourceStart, count, analysisFifo.wetSamples.data() + fifoStart);
        std::copy_n (duckedWetMono.data() + sourceStart, count, analysisFifo.duckedSamples.data() + fifoStart);
    };

    copyRegion (scope.startIndex1, 0, scope.blockSize1);
    copyRegion (scope.startIndex2, scope.blockSize1, scope.blockSize2);
}

double EmberluneAudioProcessor::getTailLengthSeconds() const
{
    return getTailLengthSeconds (tempoBpm.load());
}

double EmberluneAudioProcessor::getTailLengthSeconds (double bpm) const
{
    // The decay after the longest predelay the settings can give: the knob's, or the
    // note's at the tempo.
    auto preDelaySeconds = ReverbEngine::maxPreDelaySeconds;
    if (predelaySyncValue->load() > 0.5f)
        preDelaySeconds = std::max (preDelaySeconds, 0.001 * NoteValue::at ((int) predelayNoteValue->load())
                                                                 .delayMilliseconds (bpm, 1000.0 * ReverbEngine::maxSyncedPreDelaySeconds));
    return (double) decayValue->load() + preDelaySeconds;
}

bool EmberluneAudioProcessor::acceptsMidi() const  { return false; }
bool EmberluneAudioProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* EmberluneAudioProcessor::createEditor()
{
    return new EmberluneAudioProcessorEditor (*this);
}

bool EmberluneAudioProcessor::hasEditor() const { return true; }

int EmberluneAudioProcessor::getNumPrograms()    { return 1; }
int EmberluneAudioProcessor::getCurrentProgram() { return 0; }
void EmberluneAudioProcessor::setCurrentProgram (int) {}

const juce::String EmberluneAudioProcessor::getProgramName (int)
{
    // Hosts list the single program by this name; an empty one shows as a blank entry
    // and fails the format's conformance check.
    return "Default";
}

void EmberluneAudioProcessor::changeProgramName (int, const juce::String&) {}

void EmberluneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = apvts.copyState();

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void EmberluneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // JUCE's XML parser reads past the end of text that is not valid UTF-8, so a damaged
    // state must be turned away before it gets there.
    if (data != nullptr && sizeInBytes > 8)
    {
        const auto* bytes = static_cast<const char*> (data);
        const auto storedLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
        const auto length = juce::jmin (sizeInBytes - 8, storedLength);

        if (length <= 0)
            return;

        if (! juce::CharPointer_UTF8::isValidString (bytes + 8, length))
            return;

        // Our states are plain elements and attributes after the XML declaration. JUCE's
        // parser never returns from a processing instruction inside an element followed
        // by text ("<A><?x?>b</A>"), and declarations, comments and CDATA never occur in
        // a state of ours, so a document with any of them is refused.
        auto text = juce::String::fromUTF8 (bytes + 8, length);
        if (text.startsWith ("<?xml"))
            text = text.fromFirstOccurrenceOf ("?>", false, false);
        if (text.contains ("<?") || text.contains ("<!"))
            return;
    }

    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (apvts.state.getType()))
        return;

    // The parameter state is rebuilt from the document rather than taken over as it
    // stands: a damaged or hand-edited document may name a parameter twice, carry an
    // attribute twice, or hold text that is not a number, and the tree kept by the
    // parameter state would then say something other than the parameters do, so that
    // the next save no longer restores what the user heard. Each parameter takes the
    // first value the document gives it, made legal as the parameter itself would make
    // it; a value that is not a finite number keeps the current one; a parameter the
    // document leaves out gets its default, as for a project saved before it existed.
    // The parameter state's own tree gives the layout (its order of PARAM entries), so
    // the next save has exactly the bytes a fresh instance would write.
    auto clean = apvts.copyState();

    for (auto entry : clean)
    {
        const auto id = entry.getProperty ("id").toString();
        auto* param = apvts.getParameter (id);

        if (param == nullptr)
            continue;

        auto value = param->convertFrom0to1 (param->getDefaultValue());

        for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
        {
            if (child->getStringAttribute ("id") != id)
                continue;

            if (child->hasAttribute ("value"))
            {
                const auto stored = readLeadingNumber (child->getStringAttribute ("value"));
                value = std::isfinite (stored) ? param->convertFrom0to1 (param->convertTo0to1 ((float) stored))
                                               : apvts.getRawParameterValue (id)->load();
            }
            break;
        }

        entry.setProperty ("value", value, nullptr);
    }

    apvts.replaceState (clean);

    // The parameter state passes on only values that differ from the ones it last saw,
    // and a host may have left a parameter between two of those: a switch at 0.5037
    // reads as on, so restoring "on" would leave it at 0.5037. Every parameter is set to
    // exactly what the document says, so that the host reads back what was saved.
    for (auto entry : clean)
        if (auto* param = apvts.getParameter (entry.getProperty ("id").toString()))
        {
            const auto target = param->convertTo0to1 ((float) entry.getProperty ("value"));
            if (param->getValue() != target)
                param->setValueNotifyingHost (target);
        }

    holdLegalValues();
    snapSettingsPending.store (true);
}

bool EmberluneAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto monoOrStereo = [] (const juce::AudioChannelSet& set)
    {
        return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
    };

    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    const auto key = layouts.inputBuses.size() > 1 ? layouts.getChannelSet (true, 1) : juce::AudioChannelSet::disabled();

    return out == juce::AudioChannelSet::stereo() && monoOrStereo (in) && layouts.inputBuses.size() <= 2
        && (key.isDisabled() || monoOrStereo (key));
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new EmberluneAudioProcessor();
}
