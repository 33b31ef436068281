#pragma once

#include "AboutPanel.h"
#include "FolderOpener.h"
#include "FrameClock.h"
#include "HardwareLookAndFeel.h"
#include "HeaderBar.h"
#include "HeaderButton.h"
#include "KeyRouter.h"
#include "KnobSlider.h"
#include "PresetDialog.h"
#include "PresetSelector.h"
#include "SectionPanel.h"
#include "editor/spectrum/SpectrumDisplay.h"
#include "SwitchButton.h"

#include "presets/PresetBrowser.h"
#include "processor/EmberluneAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

/** The plug-in window: header with the preset browser (selector, arrows, menu), undo and
    redo and the A/B compare, the spectrum display, and two rows of panels holding
    thirteen knobs, the pre-delay's sync switch and the ducking switch. Members are declared
    so that destruction in reverse is safe: the look and feel outlives every component,
    and every attachment goes before its control. */
class EmberluneAudioProcessorEditor : public juce::AudioProcessorEditor,
                                      private juce::AsyncUpdater
{
public:
    static constexpr int minWidth = 620, minHeight = 500, maxWidth = 1600, maxHeight = 1200;
    static constexpr int defaultWidth = 720, defaultHeight = 600;
    static constexpr int rowHeight = 135;

    explicit EmberluneAudioProcessorEditor (EmberluneAudioProcessor&);
    ~EmberluneAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void parentHierarchyChanged() override;
    /** The control that takes the keys while no control has the framework's focus (the
        host holding the system's focus), as KeyRouter keeps it. */
    juce::Component* keysTarget() const noexcept { return keys.getTarget(); }

    /** Brings the header and the controls in line with the processor: the preset shown,
        the ducking knobs' dimming, undo and redo, the pre-delay's note at the tempo.
        Called ten times a second on the screen's vertical blank; public so that tests
        and the renderer can drive it without a screen. */
    void tick();

    /** Repaints a control on mouse enter, exit and release, since its hover look is
        worked out at paint time and JUCE would not repaint it by itself; likewise when it
        gains or loses the keyboard focus, noting whether its focus ring should show. */
    template <typename ControlType>
    struct WithHover : public ControlType
    {
        using ControlType::ControlType;

        void mouseEnter (const juce::MouseEvent& e) override { ControlType::mouseEnter (e); this->repaint(); }
        void mouseExit (const juce::MouseEvent& e) override  { ControlType::mouseExit (e); this->repaint(); }
        void mouseUp (const juce::MouseEvent& e) override    { ControlType::mouseUp (e); this->repaint(); }

        void focusGained (juce::Component::FocusChangeType cause) override
        {
            HardwareLookAndFeel::noteFocusGained (*this, cause);
            ControlType::focusGained (cause);
            this->repaint();
        }

        void focusLost (juce::Component::FocusChangeType cause) override
        {
            ControlType::focusLost (cause);
            this->repaint();
        }
    };

    struct Knob
    {
        WithHover<KnobSlider> slider;
        juce::Label caption;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    };

    using KnobGroup = std::vector<std::unique_ptr<Knob>>;

    // Read-only views for tests.
    HeaderBar& getHeader() noexcept                 { return header; }
    SpectrumDisplay& getSpectrum() noexcept         { return spectrum; }
    juce::Label& getPresetLabel() noexcept          { return presetLabel; }
    PresetSelector& getPresetBox() noexcept         { return presetBox; }
    HeaderButton& getPreviousPresetButton() noexcept { return previousButton; }
    HeaderButton& getNextPresetButton() noexcept    { return nextButton; }
    HeaderButton& getPresetMenuButton() noexcept    { return presetMenuButton; }
    HeaderButton& getUndoButton() noexcept          { return undoButton; }
    HeaderButton& getRedoButton() noexcept          { return redoButton; }
    HeaderButton& getCompareButton() noexcept       { return compareButton; }
    HeaderButton& getCopyButton() noexcept          { return copyButton; }
    PresetDialog& getPresetDialog() noexcept        { return presetDialog; }

    // The preset actions, as the header's controls and menu run them.
    /** Reads the preset folder again and lists what it holds. */
    void refreshPresetList();
    /** Loads the next (or previous) preset of the list, factory then user presets,
        round from the last to the first. */
    void stepPreset (int direction);
    void askToSavePreset();
    void askToRenamePreset();
    void askToDeletePreset();
    void showPresetFolder();
    /** Opens the installed manual, or says where it was looked for. */
    void showManual();
    /** What the editor says when no manual is installed for the module at this path. */
    static juce::String manualNotFoundText (const juce::File& module);
    /** The menu of the preset actions, as the menu button shows it. */
    juce::PopupMenu createPresetMenu();
    /** The user preset the selector shows, or null. */
    const UserPreset* getShownUserPreset() const;
    SectionPanel& getReverbPanel() noexcept         { return reverbPanel; }
    SectionPanel& getModulationPanel() noexcept     { return modulationPanel; }
    SectionPanel& getTonePanel() noexcept           { return tonePanel; }
    SectionPanel& getDuckingPanel() noexcept        { return duckingPanel; }
    const KnobGroup& getReverbKnobs() const noexcept     { return reverbKnobs; }
    const KnobGroup& getModulationKnobs() const noexcept { return modulationKnobs; }
    const KnobGroup& getToneKnobs() const noexcept       { return toneKnobs; }
    const KnobGroup& getDuckingKnobs() const noexcept    { return duckingKnobs; }
    SwitchButton& getDuckSwitch() noexcept          { return duckSwitch; }
    /** The pre-delay's "Sync" switch, in the Reverb panel's title strip above its knob. */
    SwitchButton& getSyncSwitch() noexcept          { return syncSwitch; }
    /** The Pre-Delay knob: milliseconds, or with sync on the note value. */
    KnobSlider& getPreDelayKnob() noexcept          { return reverbKnobs[preDelayKnobIndex]->slider; }
    juce::TooltipWindow* getTooltipWindow() const noexcept { return tooltipWindow.get(); }

    /** How long the mouse rests on a control before its tooltip shows, in ms. */
    static constexpr int tooltipDelayMs = 700;
    AboutPanel& getAboutPanel() noexcept            { return aboutPanel; }

private:
    struct HeaderControl
    {
        HeaderButton& button;
        const char* title;
        juce::String tooltip;
    };

    // The constructor's parts, in the order it runs them.
    void setUpHeaderButtons (std::initializer_list<HeaderControl> controls);
    void setUpPresetControls();
    void setUpHistoryControls();
    void setUpPanels();
    void setUpFocusOrder();
    void addKnob (const char* parameterId, const juce::String& captionText, KnobGroup& group);
    /** Attaches a knob to a parameter (anew, where it was attached to another), with the
        parameter's name as its title and its text as its value. */
    void attachKnob (Knob& knob, const char* parameterId);
    void layoutRow (juce::Rectangle<int> row, SectionPanel& leftPanel, KnobGroup& leftGroup,
                    SectionPanel& rightPanel, KnobGroup& rightGroup);
    void layoutGroup (SectionPanel& panel, KnobGroup& group, juce::Rectangle<int> area);
    /** Shows the preset the parameters match. A choice the user has just made in the
        selector, whose load is still on its way, is left alone unless forced. */
    void syncPresetBox (bool force = false);
    void handleAsyncUpdate() override;
    void updateDuckingControls();
    /** Attaches the Pre-Delay knob to the milliseconds or, with sync on, to the note
        value, and words its tooltip and accessible value for the tempo of the moment. */
    void updatePreDelayKnob();
    /** The note and its milliseconds at the current tempo: "1/8 D, 375.0 ms at 120 BPM". */
    juce::String describeNote (double index) const;
    void updateHistoryControls();
    void layoutHeader (juce::Rectangle<int> headerArea);
    void loadPresetById (int itemId);
    void undo();
    void redo();

    EmberluneAudioProcessor& processorRef;
    // What the preset controls show and do; the list's item IDs are the selector's.
    PresetBrowser presets;
    HardwareLookAndFeel lookAndFeel;
    HeaderBar header;
    SpectrumDisplay spectrum;
    juce::Label presetLabel;
    WithHover<PresetSelector> presetBox;
    WithHover<HeaderButton> previousButton { HeaderButton::Glyph::previous };
    WithHover<HeaderButton> nextButton { HeaderButton::Glyph::next };
    WithHover<HeaderButton> presetMenuButton { HeaderButton::Glyph::menu };
    WithHover<HeaderButton> undoButton { HeaderButton::Glyph::undo };
    WithHover<HeaderButton> redoButton { HeaderButton::Glyph::redo };
    WithHover<HeaderButton> compareButton { HeaderButton::Glyph::compare };
    WithHover<HeaderButton> copyButton { HeaderButton::Glyph::copy };
    SectionPanel reverbPanel { "Reverb", false };
    SectionPanel modulationPanel { "Modulation", false };
    SectionPanel tonePanel { "Tone", false };
    SectionPanel duckingPanel { "Ducking", true };
    KnobGroup reverbKnobs, modulationKnobs, toneKnobs, duckingKnobs;
    WithHover<SwitchButton> duckSwitch;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> duckSwitchAttachment;
    WithHover<SwitchButton> syncSwitch;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> syncSwitchAttachment;
    static constexpr size_t preDelayKnobIndex = 2;
    // What the Pre-Delay knob is attached to and says, as last set.
    bool preDelayShowsNote = false;
    juce::String preDelayTooltip;
    AboutPanel aboutPanel;
    PresetDialog presetDialog;
    // The last opener started (the preset folder, the manual), watched for a failure to
    // tell in the dialog above; it goes before the dialog does.
    std::unique_ptr<FolderOpener::Started> opener;
    // The selector's item as syncPresetBox last set it.
    int lastShownPresetId = 0;
    // Made last, so that the tips show above everything else.
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    // Sends the keys where the user means them in hosts that take the keyboard focus to
    // themselves, and the keys the editor has no use for on to the host.
    KeyRouter keys { *this };

    // The display's frames 30 times a second and the editor's checks on every third, from
    // one clock, so that the message thread wakes once for both. Declared last, so that
    // no frame comes once anything above is gone.
    static constexpr int framesPerCheck = 3;
    int framesSinceCheck = 0;
    FrameClock clock { *this, 30.0, [this]
    {
        spectrum.frame();
        if (++framesSinceCheck >= framesPerCheck)
        {
            framesSinceCheck = 0;
            tick();
        }
    } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmberluneAudioProcessorEditor)
};
