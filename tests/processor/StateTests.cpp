#include "TestHelpers.h"

#include "TimelinePlayHead.h"
#include "processor/ParamIDs.h"

#include <gtest/gtest.h>

#include <random>

using namespace testing_helpers;

namespace
{
/** Moves every parameter away from its default, to a legal value. */
void setNonDefaults (EmberluneAudioProcessor& p)
{
    const float values[] { 55.0f, 4.37f, 12.0f, 123.4f, 33.0f, 61.0f, 1.23f, 410.0f, 7321.0f, 17.5f, -22.25f, 42.3f, 777.0f, 0.0f,
                           1.0f, 9.0f };
    static_assert (std::size (values) == std::size (ParamIDs::all));
    for (size_t i = 0; i < std::size (values); ++i)
        setParam (p, ParamIDs::all[i], values[i]);
}

std::vector<float> values (EmberluneAudioProcessor& p)
{
    std::vector<float> v;
    for (auto* id : ParamIDs::all)
        v.push_back (getParam (p, id));
    return v;
}

juce::MemoryBlock save (EmberluneAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

/** Text in the binary wrapper as it stands, without parsing it first. */
juce::MemoryBlock wrapXmlText (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out << text;
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock wrapXml (const juce::String& xml)
{
    juce::MemoryBlock block;
    const auto parsed = juce::parseXML (xml);
    juce::AudioProcessor::copyXmlToBinary (*parsed, block);
    return block;
}
} // namespace

TEST (State, RoundTripsIntoAFreshInstance)
{
    // Seed 0 is a fixed set of non-defaults; the others give each parameter a random
    // value anywhere in its range, as a host's automation may leave it.
    for (const unsigned seed : { 0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u })
    {
        SCOPED_TRACE ("seed " + std::to_string (seed));
        EmberluneAudioProcessor source;
        if (seed == 0)
        {
            setNonDefaults (source);
        }
        else
        {
            std::mt19937 rng (seed);
            for (auto* param : source.getParameters())
                param->setValueNotifyingHost (std::uniform_real_distribution<float> (0.0f, 1.0f) (rng));
        }
        const auto saved = save (source);

        EmberluneAudioProcessor restored;
        restored.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (values (restored), values (source));

        // Save, restore, save gives the same bytes.
        EXPECT_EQ (save (restored), saved);
    }
}

TEST (State, ByteFormat)
{
    EmberluneAudioProcessor p;
    setParam (p, ParamIDs::predelay, 42.5f);
    const auto saved = save (p);
    const auto* bytes = static_cast<const juce::uint8*> (saved.getData());

    ASSERT_GT (saved.getSize(), 9u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    EXPECT_EQ (saved.getSize(), 8u + length + 1u);
    EXPECT_EQ (bytes[8 + length], 0);

    const juce::String text (juce::CharPointer_UTF8 (reinterpret_cast<const char*> (bytes + 8)), (size_t) length);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE (text.containsChar ('\n'));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMETERS");
    EXPECT_EQ (xml->getNumChildElements(), 16);
    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_TRUE (child->hasAttribute ("id"));
        EXPECT_TRUE (child->hasAttribute ("value"));
    }
    EXPECT_EQ (xml->getChildByAttribute ("id", "predelay")->getDoubleAttribute ("value"), 42.5);
}

TEST (State, GarbageChangesNothing)
{
    EmberluneAudioProcessor p;
    setNonDefaults (p);
    const auto before = values (p);

    // A real state with other values, to be offered in pieces.
    EmberluneAudioProcessor other;
    const auto good = save (other);

    std::vector<juce::MemoryBlock> garbage;
    garbage.emplace_back();
    std::mt19937 rng (3);
    for (int len : { 1, 7, 8, 9, 64, 4096 })
    {
        juce::MemoryBlock b ((size_t) len);
        for (size_t i = 0; i < b.getSize(); ++i)
            b[i] = (char) rng();
        garbage.push_back (b);
    }
    // Truncated real states, with the right magic and a length that overstates the data.
    for (size_t cut : { (size_t) 4, (size_t) 12, good.getSize() / 2, good.getSize() - 40 })
        garbage.emplace_back (good.getData(), cut);
    // A real state whose text turns into bytes that are not UTF-8 (found by fuzzing:
    // the framework's parser read past the end of such text).
    {
        juce::MemoryBlock damaged (good);
        auto* text = static_cast<char*> (damaged.getData()) + 8;
        const auto length = (int) juce::ByteOrder::littleEndianInt (static_cast<const char*> (damaged.getData()) + 4);
        for (int i = length - 60; i < length - 12; ++i)
            text[i] = (char) 0xff;
        garbage.push_back (damaged);
    }
    // Found by fuzzing: the framework's parser loops for ever on a processing
    // instruction followed by text inside an element. Declarations, comments and
    // processing instructions never appear in our states.
    garbage.push_back (wrapXmlText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS><?x?>a</PARAMETERS>"));
    garbage.push_back (wrapXmlText ("<?xml version=\"1.0\"?><!DOCTYPE PARAMETERS [<!ENTITY a \"<PARAM id='mix' value='1'/>&a;\">]>"
                                    "<PARAMETERS>&a;</PARAMETERS>"));
    garbage.push_back (wrapXmlText ("<PARAMETERS><!-- a comment --><PARAM id=\"mix\" value=\"1\"/></PARAMETERS>"));
    // Another root element, and raw XML without the binary wrapper.
    garbage.push_back (wrapXml ("<OTHER><PARAM id=\"mix\" value=\"1\"/></OTHER>"));
    const juce::String rawXml ("<PARAMETERS><PARAM id=\"mix\" value=\"1\"/></PARAMETERS>");
    garbage.emplace_back (rawXml.toRawUTF8(), rawXml.getNumBytesAsUTF8());

    for (const auto& g : garbage)
    {
        p.setStateInformation (g.getData(), (int) g.getSize());
        ASSERT_EQ (values (p), before) << "garbage of " << g.getSize() << " bytes";
    }

    p.setStateInformation (nullptr, 0);
    EXPECT_EQ (values (p), before);
}

TEST (State, ValuesOutOfRangeClampAndNonNumbersKeepTheCurrentValue)
{
    EmberluneAudioProcessor p;
    setParam (p, ParamIDs::decay, 4.0f);
    setParam (p, ParamIDs::mix, 12.0f);
    const auto decayBefore = getParam (p, ParamIDs::decay);
    const auto mixBefore = getParam (p, ParamIDs::mix);

    const auto state = wrapXml ("<PARAMETERS>"
                                "<PARAM id=\"mix\" value=\"nan\"/>"
                                "<PARAM id=\"decay\" value=\"inf\"/>"
                                "<PARAM id=\"lowCut\" value=\"5000\"/>"
                                "<PARAM id=\"duckThreshold\" value=\"-100\"/>"
                                "<PARAM id=\"predelay\" value=\"12.34\"/>"
                                "</PARAMETERS>");
    p.setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_EQ (getParam (p, ParamIDs::mix), mixBefore);
    EXPECT_EQ (getParam (p, ParamIDs::decay), decayBefore);
    EXPECT_EQ (getParam (p, ParamIDs::lowCut), 1000.0f);
    EXPECT_EQ (getParam (p, ParamIDs::duckThreshold), -60.0f);
    EXPECT_FLOAT_EQ (getParam (p, ParamIDs::predelay), 12.3f);

    for (auto* id : ParamIDs::all)
        EXPECT_TRUE (std::isfinite (getParam (p, id))) << id;
}

TEST (State, ExponentsNoNumberHoldsAreReadSafely)
{
    // Found by fuzzing: JUCE's own reading of such values overflowed an int. Too large is
    // infinite, so the current value stays; too small is zero, made legal.
    EmberluneAudioProcessor p;
    setParam (p, ParamIDs::modRate, 2.0f);
    setParam (p, ParamIDs::decay, 4.0f);
    const auto decayBefore = getParam (p, ParamIDs::decay);
    const auto state = wrapXml ("<PARAMETERS>"
                                "<PARAM id=\"modRate\" value=\"1e2600038410\"/>"
                                "<PARAM id=\"decay\" value=\"-1e99999999999999999999\"/>"
                                "<PARAM id=\"modDepth\" value=\"5e-2600038410\"/>"
                                "<PARAM id=\"lowCut\" value=\"0.00025e+0000000000000006\"/>"
                                "</PARAMETERS>");
    p.setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_EQ (getParam (p, ParamIDs::modRate), 2.0f);
    EXPECT_EQ (getParam (p, ParamIDs::decay), decayBefore);
    EXPECT_EQ (getParam (p, ParamIDs::modDepth), 0.0f);
    EXPECT_EQ (getParam (p, ParamIDs::lowCut), 250.0f);
}

TEST (State, ADamagedDocumentStillSavesWhatThePluginHolds)
{
    // Found by fuzzing: a parameter named twice, an attribute given twice and a value
    // with text after the number used to leave the saved tree disagreeing with the
    // parameters, so that the next save restored something else.
    EmberluneAudioProcessor p;
    setParam (p, ParamIDs::mix, 20.0f);
    const auto state = wrapXml ("<PARAMETERS>"
                                "<PARAM id=\"mix\" value=\"55.5elay\" value=\"20.0\"/>"
                                "<PARAM id=\"mix\" value=\"77\"/>"
                                "<PARAM id=\"lowCut\" value=\"5000\"/>"
                                "<OTHER id=\"decay\" value=\"9\"/>"
                                "</PARAMETERS>");
    p.setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_EQ (getParam (p, ParamIDs::mix), 55.5f);      // the first value of the first entry
    EXPECT_EQ (getParam (p, ParamIDs::lowCut), 1000.0f); // made legal
    EXPECT_FLOAT_EQ (getParam (p, ParamIDs::decay), 2.0f); // not a PARAM: left out, so the default

    EmberluneAudioProcessor restored;
    const auto saved = save (p);
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (values (restored), values (p));
    EXPECT_EQ (save (restored), saved);
}

TEST (State, RestoringSetsEveryParameterToWhatWasSavedWhateverItHeldBefore)
{
    // A host may set a switch to any value between 0 and 1 (it reads as on above 0.5),
    // and a continuous parameter to a value between its steps. After a restore, every
    // parameter must report exactly what was saved, not what it held before.
    EmberluneAudioProcessor p;
    setNonDefaults (p);
    setParam (p, ParamIDs::duckEnabled, 1.0f);
    const auto saved = save (p);

    std::vector<float> expected;
    for (auto* param : p.getParameters())
        expected.push_back (param->getValue());

    for (const auto inBetween : { 0.503686f, 0.999f, 0.0f, 0.25f })
    {
        for (auto* param : p.getParameters())
            param->setValueNotifyingHost (inBetween);

        p.setStateInformation (saved.getData(), (int) saved.getSize());

        const auto& params = p.getParameters();
        for (int i = 0; i < params.size(); ++i)
            EXPECT_EQ (params[i]->getValue(), expected[(size_t) i]) << params[i]->getName (100) << " after " << inBetween;
        EXPECT_EQ (save (p), saved);
    }
}

TEST (State, AFreshInstanceHoldsPlaysAndSavesTheLegalDefaults)
{
    // The framework would start the values the audio reads at the defaults unsnapped
    // (249.99998 Hz for a Low Cut of 250). They must be the parameters' own legal
    // values, so that a fresh instance, the state it saves and that state restored
    // elsewhere all hold the same, whichever framework version built the plug-in.
    EmberluneAudioProcessor p;
    for (auto* param : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (getParam (p, ranged->paramID.toRawUTF8()), ranged->convertFrom0to1 (ranged->getDefaultValue()))
            << ranged->paramID;
    }
    EXPECT_EQ (getParam (p, ParamIDs::lowCut), 250.0f);
    EXPECT_EQ (getParam (p, ParamIDs::decay), 2.0f);

    const auto saved = save (p);
    EmberluneAudioProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (save (restored), saved);
    EXPECT_EQ (values (restored), values (p));
}

namespace
{
/** FNV-1a over the samples' bytes: a render's fingerprint. */
std::uint64_t fingerprint (const juce::AudioBuffer<float>& audio)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        const auto* bytes = reinterpret_cast<const unsigned char*> (audio.getReadPointer (c));
        for (size_t i = 0; i < (size_t) audio.getNumSamples() * sizeof (float); ++i)
            hash = (hash ^ bytes[i]) * 1099511628211ull;
    }
    return hash;
}

/** Two seconds of noise bursts, rendered in blocks of 300 with the host's transport
    playing at the tempo given (or telling none), through an instance that starts with
    the state given. */
juce::AudioBuffer<float> renderWithState (const juce::MemoryBlock& state, juce::Optional<double> bpm)
{
    EmberluneAudioProcessor p;
    p.setStateInformation (state.getData(), (int) state.getSize());
    TimelinePlayHead head;
    head.playing = true;
    head.bpm = bpm;
    p.setPlayHead (&head);
    p.prepareToPlay (48000.0, 300);

    auto audio = stereoNoise (96000, 0.5f, 21);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (i % 24000 >= 6000)
                audio.setSample (c, i, 0.0f);
    head.render (p, audio, 300);
    p.setPlayHead (nullptr);
    return audio;
}
} // namespace

TEST (State, AProjectSavedBeforeTempoSyncSoundsAsItDidToTheBit)
{
    // The state an instance of the last build before tempo sync (commit 6df3085) saved,
    // every setting away from its default, and the fingerprints of what that build
    // rendered from it: with no tempo from the host, and with the host playing at 90 BPM.
    const juce::File folder (EMBERLUNE_FIXTURE_DIR);
    const auto stateFile = folder.getChildFile ("state-before-sync.bin");
    const auto rendersFile = folder.getChildFile ("renders-before-sync.txt");

    const auto describe = [] (const juce::MemoryBlock& state)
    {
        juce::StringArray lines;
        for (const auto& [label, bpm] : { std::pair<const char*, juce::Optional<double>> { "no tempo", {} },
                                          std::pair<const char*, juce::Optional<double>> { "90 BPM", 90.0 } })
        {
            const auto audio = renderWithState (state, bpm);
            lines.add (juce::String (label) + ": " + juce::String::toHexString ((juce::int64) fingerprint (audio))
                       + ", peak " + juce::String (audio.getMagnitude (0, audio.getNumSamples()), 6));
        }
        return lines.joinIntoString ("\n") + "\n";
    };

    juce::MemoryBlock state;
    ASSERT_TRUE (stateFile.loadFileAsData (state)) << stateFile.getFullPathName();
    EXPECT_EQ (describe (state), rendersFile.loadFileAsString());
}
