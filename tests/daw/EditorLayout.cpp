// emberlune_editor_layout [--step ID=N]... [--type ID=TEXT]...
//
// Prints where the editor, at the size it opens at, puts each knob and its value box, and
// the spectrum, one line each in the editor's own pixels:
//
//   size W H
//   knob PARAMETER_ID X Y W H BOX_X BOX_Y BOX_W BOX_H
//   spectrum X Y W H
//
// and then, for each --step, the value a knob at its default comes to after N arrow-key
// steps, and for each --type, the value typing TEXT into its box gives, as plain values:
//
//   value PARAMETER_ID VALUE
//
// The GUI stage clicks and types in a DAW's window by these figures, and checks what it
// did by them, taken from the product itself, so that they follow it wherever it goes.
#include "processor/EmberluneAudioProcessor.h"
#include "TestFonts.h"
#include "editor/EmberluneAudioProcessorEditor.h"
#include "editor/KnobSlider.h"

#include <iostream>
#include <memory>

int main (int argc, char** argv)
{
    testing_helpers::useChosenFonts();
    juce::ScopedJuceInitialiser_GUI gui;

    EmberluneAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditor());
    auto* editor = dynamic_cast<EmberluneAudioProcessorEditor*> (created.get());
    if (editor == nullptr)
    {
        std::cerr << "the processor made no editor of ours" << std::endl;
        return 1;
    }

    const auto print = [] (juce::Rectangle<int> r)
    {
        std::cout << ' ' << r.getX() << ' ' << r.getY() << ' ' << r.getWidth() << ' ' << r.getHeight();
    };

    std::cout << "size " << editor->getWidth() << ' ' << editor->getHeight() << '\n';
    for (auto* group : { &editor->getReverbKnobs(), &editor->getModulationKnobs(),
                         &editor->getToneKnobs(), &editor->getDuckingKnobs() })
    {
        for (auto& knob : *group)
        {
            auto& slider = knob->slider;
            auto* parameter = dynamic_cast<const juce::RangedAudioParameter*> (slider.getParameter());
            if (parameter == nullptr)
            {
                std::cerr << "the knob " << knob->caption.getText() << " has no parameter" << std::endl;
                return 1;
            }
            std::cout << "knob " << parameter->getParameterID();
            print (editor->getLocalArea (&slider, slider.getLocalBounds()));
            juce::Rectangle<int> box;
            for (auto* child : slider.getChildren())
                if (auto* label = dynamic_cast<juce::Label*> (child))
                    box = editor->getLocalArea (label, label->getLocalBounds());
            print (box);
            std::cout << '\n';
        }
    }

    auto& spectrum = editor->getSpectrum();
    std::cout << "spectrum";
    print (editor->getLocalArea (&spectrum, spectrum.getLocalBounds()));
    std::cout << '\n';

    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String option (argv[i]), setting (argv[i + 1]);
        const auto id = setting.upToFirstOccurrenceOf ("=", false, false);
        const auto what = setting.fromFirstOccurrenceOf ("=", false, false);
        KnobSlider* knob = nullptr;
        for (auto* group : { &editor->getReverbKnobs(), &editor->getModulationKnobs(),
                             &editor->getToneKnobs(), &editor->getDuckingKnobs() })
            for (auto& k : *group)
                if (auto* p = dynamic_cast<const juce::RangedAudioParameter*> (k->slider.getParameter()); p != nullptr && p->getParameterID() == id)
                    knob = &k->slider;
        if (knob == nullptr || (option != "--step" && option != "--type"))
        {
            std::cerr << "emberlune_editor_layout: no knob '" << id << "', or no option " << option << std::endl;
            return 2;
        }

        if (option == "--step")
            knob->step (what.getDoubleValue());
        else
            knob->setValue (knob->getValueFromText (what), juce::sendNotificationSync);

        auto* parameter = dynamic_cast<const juce::RangedAudioParameter*> (knob->getParameter());
        std::cout << "value " << id << ' ' << juce::String (parameter->convertFrom0to1 (parameter->getValue()), 6) << '\n';
    }
    std::cout << std::flush;
    return 0;
}
