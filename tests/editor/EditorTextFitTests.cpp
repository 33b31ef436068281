// Every text the editor shows fits its area, in the face the machine gives it. The editor
// draws with the platform's default sans-serif face, and on Linux that is whichever of
// several faces the fonts installed offer; the build runs this program once with each
// (EMBERLUNE_TEST_FONT_DIR names the face's folder, EMBERLUNE_EXPECTED_FACE its name).
#include "EditorFixture.h"
#include "EditorTestHelpers.h"
#include "TemporaryDataHome.h"

#include "editor/EmberluneAudioProcessorEditor.h"
#include "editor/JuceCompat.h"
#include "editor/TextFit.h"
#include "presets/FactoryPresets.h"
#include "processor/ParamIDs.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <string>
#include <vector>

using namespace editor_testing;

namespace
{
juce::String defaultSansFace()
{
    return emberlune::makeFont (13.0f).getTypefacePtr()->getName();
}

/** A line of text in a component of the framework's (a label, a text button), which
    the framework draws itself, with the area the look and feel gives it. */
void noteFrameworkText (juce::Component& root, std::vector<TextFit::Drawn>& drawn)
{
    const auto check = [&] (juce::Component& c, const juce::String& text, const juce::Font& font, juce::Rectangle<int> local)
    {
        if (text.isEmpty() || ! c.isShowing())
            return;
        const auto area = root.getLocalArea (&c, local).toFloat();
        drawn.push_back ({ text, area, emberlune::stringWidth (font, text), font.getHeight(), TextFit::fits (font, text, area) });
    };

    std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
    {
        if (auto* label = dynamic_cast<juce::Label*> (&c))
        {
            const auto font = label->getLookAndFeel().getLabelFont (*label);
            const auto area = label->getBorderSize().subtractedFrom (label->getLocalBounds());
            // A label of several lines wraps its text; one of one line must hold it.
            if (area.getHeight() < 2.0f * font.getHeight() && ! label->isBeingEdited())
                check (c, label->getText(), font, area);
        }
        else if (auto* button = dynamic_cast<juce::TextButton*> (&c))
        {
            // As the framework's look and feel lays a text button's text out.
            const auto font = button->getLookAndFeel().getTextButtonFont (*button, button->getHeight());
            const auto inset = std::min (juce::roundToInt (font.getHeight() * 0.6f),
                                         2 + juce::roundToInt (std::min (button->getWidth(), button->getHeight()) * 0.45f / 2.0f));
            check (c, button->getButtonText(), font, button->getLocalBounds().reduced (inset, 0));
        }
        for (auto* child : c.getChildren())
            visit (*child);
    };
    visit (root);
}

/** What the editor shows in one state, with what did not fit. */
std::vector<TextFit::Drawn> drawnText (Editor& e)
{
    e.tick();
    TextFit::Watch watch;
    render (e);
    auto drawn = watch.drawn;
    noteFrameworkText (e, drawn);
    return drawn;
}

void setPlain (EmberluneAudioProcessor& p, const juce::String& id, float plain)
{
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (plain));
}

void setAll (EmberluneAudioProcessor& p, float normalised)
{
    for (auto* param : p.getParameters())
        param->setValueNotifyingHost (normalised);
}
} // namespace

TEST (EditorTextFit, EveryTextFitsItsAreaAtEverySizeInTheFaceTheMachineGives)
{
    testing_helpers::TemporaryDataHome home;
    const auto face = defaultSansFace();
    std::cout << "default sans-serif face: " << face << std::endl;
    if (const auto* expected = std::getenv ("EMBERLUNE_EXPECTED_FACE"))
    {
        ASSERT_EQ (face, juce::String (expected)) << "the fonts folder did not give the face this run checks";
    }

    // The states whose texts differ most: values at both ends of every range, the
    // pre-delay as a note, every factory preset's name, and what the panels and
    // dialogs say.
    struct State
    {
        std::string name;
        std::function<void (EmberluneAudioProcessor&, Editor&)> apply;
    };
    std::vector<State> states {
        { "defaults", [] (auto&, auto&) {} },
        { "every parameter at its lowest", [] (auto& p, auto&) { setAll (p, 0.0f); } },
        { "every parameter at its highest", [] (auto& p, auto&) { setAll (p, 1.0f); } },
        { "ducking off, sync on at 1/8 dotted", [] (auto& p, auto&)
          {
              setPlain (p, ParamIDs::duckEnabled, 0.0f);
              setPlain (p, ParamIDs::predelaySync, 1.0f);
              auto* note = dynamic_cast<juce::AudioParameterChoice*> (p.apvts.getParameter (ParamIDs::predelayNote));
              note->setValueNotifyingHost (note->convertTo0to1 ((float) note->choices.indexOf ("1/8 D")));
          } },
        { "the About panel", [] (auto&, auto& e) { e.getAboutPanel().show(); } },
        { "the save dialog", [] (auto&, auto& e) { e.askToSavePreset(); } },
        // A from-source install's notice names paths deep in the tree.
        { "the notice of a manual not installed", [] (auto&, auto& e)
          {
              e.getPresetDialog().showNotice ("Manual", Editor::manualNotFoundText (juce::File ("/usr/local/lib/vst3/Emberlune.vst3/Contents/x86_64-linux/Emberlune.so")));
          } },
    };
    for (int i = 0; i < (int) getFactoryPresets().size(); ++i)
        states.push_back ({ std::string ("factory preset ") + getFactoryPresets()[(size_t) i].name,
                            [i] (auto& p, auto&) { applyFactoryPreset (p.apvts, getFactoryPresets()[(size_t) i]); } });

    size_t checked = 0;
    for (const auto& size : { juce::Point<int> (620, 500), juce::Point<int> (720, 600), juce::Point<int> (1600, 1200) })
    {
        for (const auto& state : states)
        {
            SCOPED_TRACE (state.name + " at " + std::to_string (size.x) + " x " + std::to_string (size.y));
            EmberluneAudioProcessor p;
            auto e = openEditor (p);
            e->setSize (size.x, size.y);
            state.apply (p, *e);

            const auto drawn = drawnText (*e);
            checked += drawn.size();
            for (const auto& d : drawn)
                EXPECT_TRUE (d.fits) << "\"" << d.text << "\" needs " << d.width << " x " << d.height << " px, has "
                                     << d.area.toString() << " (" << face << ")";
        }
    }

    // Each state shows dozens of texts: a check that saw none would prove nothing.
    EXPECT_GT (checked, 20u * 3u * states.size());
}
