#include "EmberluneAudioProcessorEditor.h"

#include "JuceCompat.h"
#include "Palette.h"

#include "processor/FactoryPresets.h"
#include "processor/ParamIDs.h"

namespace
{
struct ControlDescription
{
    const char* parameterId;
    const char* text;
};

// What each control does to the sound, in one sentence for its tooltip.
constexpr ControlDescription controlDescriptions[] {
    { "",                      "Loads one of the factory settings; shows Custom once a setting is changed." },
    { ParamIDs::mix,           "Balance between the dry input and the reverb." },
    { ParamIDs::decay,         "Time for the tail to fall by 60 dB." },
    { ParamIDs::predelay,      "Gap between the dry sound and the start of the reverb." },
    { ParamIDs::damping,       "How quickly the highs die away in the tail, for a darker sound." },
    { ParamIDs::diffusion,     "How quickly the first echoes blur into a smooth wash." },
    { ParamIDs::modDepth,      "How far the tail's pitch wavers, which softens metallic ringing." },
    { ParamIDs::modRate,       "How fast the tail's pitch wavers." },
    { ParamIDs::lowCut,        "Takes the lows below this frequency out of the reverb." },
    { ParamIDs::highCut,       "Takes the highs above this frequency out of the reverb." },
    { ParamIDs::duckDepth,     "How far the reverb is turned down while the input plays." },
    { ParamIDs::duckThreshold, "Input level above which the reverb is turned down." },
    { ParamIDs::duckAttack,    "How fast the reverb goes down once the input passes the threshold." },
    { ParamIDs::duckRelease,   "How fast the reverb comes back once the input falls below the threshold." },
    { ParamIDs::duckEnabled,   "Turns the ducking on or off: the reverb steps back while the input plays." },
};
} // namespace

EmberluneAudioProcessorEditor::EmberluneAudioProcessorEditor (EmberluneAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      processorRef (p),
      spectrum (p)
{
    addAndMakeVisible (header);
    addAndMakeVisible (spectrum);

    presetLabel.setText ("Preset", juce::dontSendNotification);
    presetLabel.setFont (emberlune::makeFont (12.0f));
    presetLabel.setJustificationType (juce::Justification::centredRight);
    presetLabel.setColour (juce::Label::textColourId, Palette::textSecondary);
    addAndMakeVisible (presetLabel);

    const auto& presets = getFactoryPresets();
    for (size_t i = 0; i < presets.size(); ++i)
        presetBox.addItem (presets[i].name, (int) i + 1);

    presetBox.setTextWhenNothingSelected ("Custom");
    presetBox.setTitle ("Preset");
    presetBox.setTooltip (describeControl ({}));
    presetLabel.setAccessible (false); // the selector carries its name
    presetBox.onChange = [this]
    {
        const auto index = presetBox.getSelectedId() - 1;
        const auto& list = getFactoryPresets();

        // The selection stays as it is: the next tick confirms it from the parameters.
        if (index >= 0 && index < (int) list.size())
            applyFactoryPreset (processorRef.apvts, list[(size_t) index]);
    };
    addAndMakeVisible (presetBox);

    for (auto* panel : { &reverbPanel, &modulationPanel, &tonePanel, &duckingPanel })
        addAndMakeVisible (panel);

    addKnob (ParamIDs::mix, "Mix", reverbKnobs);
    addKnob (ParamIDs::decay, "Decay", reverbKnobs);
    addKnob (ParamIDs::predelay, "Pre-Delay", reverbKnobs);
    addKnob (ParamIDs::damping, "Damping", reverbKnobs);
    addKnob (ParamIDs::diffusion, "Diffusion", reverbKnobs);
    addKnob (ParamIDs::modDepth, "Depth", modulationKnobs);
    addKnob (ParamIDs::modRate, "Rate", modulationKnobs);
    addKnob (ParamIDs::lowCut, "Low Cut", toneKnobs);
    addKnob (ParamIDs::highCut, "High Cut", toneKnobs);
    addKnob (ParamIDs::duckDepth, "Depth", duckingKnobs);
    addKnob (ParamIDs::duckThreshold, "Threshold", duckingKnobs);
    addKnob (ParamIDs::duckAttack, "Attack", duckingKnobs);
    addKnob (ParamIDs::duckRelease, "Release", duckingKnobs);

    duckSwitchAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        processorRef.apvts, ParamIDs::duckEnabled, duckSwitch);
    duckSwitch.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    if (auto* param = processorRef.apvts.getParameter (ParamIDs::duckEnabled))
    {
        duckSwitch.setParameter (param);
        duckSwitch.setTitle (param->getName (64));
    }
    duckSwitch.setTooltip (describeControl (ParamIDs::duckEnabled));
    addAndMakeVisible (duckSwitch);

    // Tab walks the controls in reading order: the preset selector, the knobs panel by
    // panel, then the switch.
    auto focusOrder = 0;
    presetBox.setExplicitFocusOrder (++focusOrder);
    for (auto* group : { &reverbKnobs, &modulationKnobs, &toneKnobs, &duckingKnobs })
        for (auto& knob : *group)
            knob->slider.setExplicitFocusOrder (++focusOrder);
    duckSwitch.setExplicitFocusOrder (++focusOrder);

    // The editor takes the focus when its window does, so that no control shows a ring
    // until the keyboard is used; Tab then enters the controls.
    setWantsKeyboardFocus (true);
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);

    // Installed once every child exists, so that each one (value boxes included) is
    // built by it.
    setLookAndFeel (&lookAndFeel);

    addChildComponent (aboutPanel);
    header.onLogoClick = [this] { aboutPanel.show(); };

    tooltipWindow = std::make_unique<juce::TooltipWindow> (this, tooltipDelayMs);

    setResizable (true, true);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    setSize (defaultWidth, defaultHeight);

    syncPresetBox();
    updateDuckingControls();
    startTimerHz (10);
}

EmberluneAudioProcessorEditor::~EmberluneAudioProcessorEditor()
{
    stopTimer();

    // Closed while the mouse still holds a knob: the host hears the gesture end while the
    // attachments still exist. A menu of ours still open goes too, before the look and
    // feel it is drawn with.
    for (auto* group : { &reverbKnobs, &modulationKnobs, &toneKnobs, &duckingKnobs })
        for (auto& knob : *group)
            knob->slider.finishDrag();
    juce::PopupMenu::dismissAllActiveMenus();

    setLookAndFeel (nullptr);
}

void EmberluneAudioProcessorEditor::addKnob (const char* parameterId, const juce::String& captionText, KnobGroup& group)
{
    auto knob = std::make_unique<Knob>();
    auto& slider = knob->slider;

    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 84, 15);

    knob->caption.setText (captionText, juce::dontSendNotification);
    knob->caption.setJustificationType (juce::Justification::centred);
    knob->caption.setFont (emberlune::makeFont (13.0f));
    knob->caption.setColour (juce::Label::textColourId, Palette::textPrimary);

    knob->attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        processorRef.apvts, parameterId, slider);

    // The caption names the knob for the eye; the slider's title, the parameter's full
    // name ("Duck Depth", not "Depth"), names it for a screen reader.
    const auto tooltip = describeControl (parameterId);
    slider.setTooltip (tooltip);
    knob->caption.setTooltip (tooltip);
    knob->caption.setAccessible (false);

    // The value box shows the parameter's own text with its unit: "2.00 s", "-40.0 dB".
    if (auto* param = processorRef.apvts.getParameter (parameterId))
    {
        slider.setParameter (param);
        slider.setTitle (param->getName (64));
        slider.textFromValueFunction = [param] (double value)
        {
            return param->getText (param->convertTo0to1 ((float) value), 0) + " " + param->getLabel();
        };
        slider.updateText();
    }

    addAndMakeVisible (slider);
    addAndMakeVisible (knob->caption);
    group.push_back (std::move (knob));
}

juce::String EmberluneAudioProcessorEditor::describeControl (const juce::String& parameterId)
{
    for (const auto& entry : controlDescriptions)
        if (parameterId == entry.parameterId)
            return entry.text;

    return {};
}

bool EmberluneAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    // With the focus on the editor itself (as when its window has just been focused),
    // Tab enters the controls at the first, Shift-Tab at the last. From a control, Tab
    // is left to the framework's walk.
    if (key.getKeyCode() != juce::KeyPress::tabKey || ! hasKeyboardFocus (false))
        return false;

    const auto controls = createKeyboardFocusTraverser()->getAllComponents (this);
    if (controls.empty())
        return false;

    auto* target = key.getModifiers().isShiftDown() ? controls.back() : controls.front();
    target->grabKeyboardFocus();
    return true;
}

void EmberluneAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);
}

void EmberluneAudioProcessorEditor::resized()
{
    auto area = getLocalBounds();
    aboutPanel.setBounds (area);

    const auto headerArea = area.removeFromTop (38);
    header.setBounds (headerArea);

    auto strip = headerArea.withWidth (std::max (0, headerArea.getWidth() - 10));
    const auto controlY = headerArea.getY() + (headerArea.getHeight() - 24) / 2;
    const auto boxSlot = strip.removeFromRight (200);
    presetBox.setBounds (boxSlot.getX(), controlY, boxSlot.getWidth(), 24);
    const auto labelSlot = strip.removeFromRight (46);
    presetLabel.setBounds (labelSlot.getX(), controlY, std::max (0, labelSlot.getWidth() - 4), 24);

    area = area.reduced (8);
    const auto bottomRow = area.removeFromBottom (rowHeight);
    area.removeFromBottom (8);
    const auto middleRow = area.removeFromBottom (rowHeight);
    area.removeFromBottom (8);
    spectrum.setBounds (area);

    layoutRow (middleRow, reverbPanel, reverbKnobs, modulationPanel, modulationKnobs);
    layoutRow (bottomRow, tonePanel, toneKnobs, duckingPanel, duckingKnobs);

    duckSwitch.setBounds (duckingPanel.getSwitchBounds() + duckingPanel.getPosition());
}

void EmberluneAudioProcessorEditor::layoutRow (juce::Rectangle<int> row, SectionPanel& leftPanel, KnobGroup& leftGroup,
                                               SectionPanel& rightPanel, KnobGroup& rightGroup)
{
    // 48 = the two panels' 10 px side insets, twice, and the 8 px gap: every knob column
    // gets about the same width whatever the split.
    const auto l = (int) leftGroup.size(), r = (int) rightGroup.size();
    const auto w = row.getWidth();
    const auto leftWidth = std::min (w, (w - 48) * l / std::max (1, l + r) + 20);

    layoutGroup (leftPanel, leftGroup, row.removeFromLeft (leftWidth));
    row.removeFromLeft (8);
    layoutGroup (rightPanel, rightGroup, row);
}

void EmberluneAudioProcessorEditor::layoutGroup (SectionPanel& panel, KnobGroup& group, juce::Rectangle<int> area)
{
    panel.setBounds (area);

    if (group.empty())
        return;

    const juce::Rectangle<int> knobArea (area.getX() + 10, area.getY() + 30,
                                         std::max (0, area.getWidth() - 20), std::max (0, area.getHeight() - 36));
    const auto columnWidth = knobArea.getWidth() / std::max (1, (int) group.size());
    const auto captionHeight = std::min (knobArea.getHeight(), 18);
    const auto sliderTop = knobArea.getY() + captionHeight;
    const auto sliderHeight = std::max (0, knobArea.getHeight() - 18);

    auto x = knobArea.getX();
    auto remaining = knobArea.getWidth();

    for (auto& knob : group)
    {
        const auto c = std::min (remaining, columnWidth);
        knob->caption.setBounds (x, knobArea.getY(), c, captionHeight);
        knob->slider.setBounds (x + 3, sliderTop, std::max (0, c - 6), sliderHeight);
        x += c;
        remaining -= c;
    }
}

void EmberluneAudioProcessorEditor::timerCallback()
{
    syncPresetBox();
    updateDuckingControls();
}

void EmberluneAudioProcessorEditor::syncPresetBox()
{
    const auto index = findMatchingFactoryPreset (processorRef.apvts);

    // Id 0 clears the selection, which shows "Custom".
    if (presetBox.getSelectedId() != index + 1)
        presetBox.setSelectedId (index + 1, juce::dontSendNotification);
}

void EmberluneAudioProcessorEditor::updateDuckingControls()
{
    // Dimmed, not disabled: the ducking can be set up before it is switched on.
    const auto alpha = duckSwitch.getToggleState() ? 1.0f : 0.4f;

    for (auto& knob : duckingKnobs)
    {
        knob->slider.setAlpha (alpha);
        knob->caption.setAlpha (alpha);
    }
}
