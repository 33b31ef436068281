// emberlune_editor_layout
//
// Prints where the editor, at the size it opens at, puts each knob and its value box, and
// the spectrum, one line each in the editor's own pixels:
//
//   size W H
//   knob PARAMETER_ID X Y W H BOX_X BOX_Y BOX_W BOX_H
//   spectrum X Y W H
//
// The GUI stage clicks and types in a DAW's window by these figures, taken from the
// product itself, so that they follow the layout wherever it goes.
#include "processor/EmberluneAudioProcessor.h"
#include "TestFonts.h"
#include "editor/EmberluneAudioProcessorEditor.h"

#include <iostream>
#include <memory>

int main()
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
    std::cout << std::endl;
    return 0;
}
