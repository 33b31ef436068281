#include "EmberluneAudioProcessorEditor.h"
#include "WindowVisibility.h"

#include "FolderOpener.h"
#include "ManualLocator.h"
#include "JuceCompat.h"
#include "Palette.h"
#include "ParameterMenu.h"

#include "processor/ControlDescriptions.h"
#include "processor/NoteValue.h"
#include "processor/ParamIDs.h"
#include "text/Quoted.h"

namespace
{
// The shortcut keys as this system names them.
#if JUCE_MAC
const juce::String undoKeys = "Cmd+Z", redoKeys = "Cmd+Shift+Z";
#else
const juce::String undoKeys = "Ctrl+Z", redoKeys = "Ctrl+Shift+Z";
#endif
} // namespace

EmberluneAudioProcessorEditor::EmberluneAudioProcessorEditor (EmberluneAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      processorRef (p),
      presets (p.apvts, p.history, p.getPresetStore()),
      spectrum (p)
{
    // It fills its whole area: the host's window, and the framework's wrapper round the
    // editor (which fills itself black), need paint nothing under it, at every frame of
    // the spectrum.
    setOpaque (true);

    addAndMakeVisible (header);
    addAndMakeVisible (spectrum);

    // The header's controls from left to right, then the panels below.
    setUpPresetControls();
    setUpHistoryControls();
    setUpPanels();
    setUpFocusOrder();

    // Installed once every child exists, so that each one (value boxes included) is
    // built by it.
    setLookAndFeel (&lookAndFeel);

    addChildComponent (aboutPanel);
    header.onLogoClick = [this] { aboutPanel.show(); };
    addChildComponent (presetDialog);
    presetDialog.onNameEdited = [this] { presets.forgetReplaceQuestion(); };

    tooltipWindow = std::make_unique<juce::TooltipWindow> (this, tooltipDelayMs);

    setResizable (true, true);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    setSize (defaultWidth, defaultHeight);

    refreshPresetList();
    updateDuckingControls();
    updateHistoryControls();
}

void EmberluneAudioProcessorEditor::setUpHeaderButtons (std::initializer_list<HeaderControl> controls)
{
    for (const auto& control : controls)
    {
        control.button.setTitle (control.title);
        control.button.setTooltip (control.tooltip);
        addAndMakeVisible (control.button);
    }
}

void EmberluneAudioProcessorEditor::setUpPresetControls()
{
    presetLabel.setText ("Preset", juce::dontSendNotification);
    presetLabel.setFont (emberlune::makeFont (12.0f));
    presetLabel.setJustificationType (juce::Justification::centredRight);
    presetLabel.setColour (juce::Label::textColourId, Palette::textSecondary);
    addAndMakeVisible (presetLabel);

    presetBox.setTextWhenNothingSelected ("Custom");
    presetBox.setTitle ("Preset");
    presetBox.setTooltip (ControlDescriptions::describe ({}));
    presetLabel.setAccessible (false); // the selector carries its name
    presetBox.onChange = [this]
    {
        // The selection stays as it is and is confirmed from the parameters.
        loadPresetById (presetBox.getSelectedId());
        syncPresetBox (true);
    };
    // Another instance may have saved a preset since the list was read.
    presetBox.onPopup = [this] { refreshPresetList(); };
    addAndMakeVisible (presetBox);

    setUpHeaderButtons ({ { previousButton, "Previous preset", "Loads the previous preset." },
                          { nextButton, "Next preset", "Loads the next preset." },
                          { presetMenuButton, "Preset menu", "Saves, renames or deletes your own presets, or shows their folder." } });

    previousButton.onClick = [this] { stepPreset (-1); };
    nextButton.onClick = [this] { stepPreset (1); };
    presetMenuButton.onClick = [this]
    {
        auto menu = createPresetMenu();
        menu.setLookAndFeel (&lookAndFeel);
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&presetMenuButton));
    };

    // A right-click on any of the preset controls offers the preset actions.
    for (auto* button : { &previousButton, &nextButton, &presetMenuButton })
        button->makeMenu = [this] { return createPresetMenu(); };
    presetBox.onMenuClick = [this] (juce::Point<int> position)
    {
        ParameterMenu::showAt (createPresetMenu(), presetBox, position);
    };
}

void EmberluneAudioProcessorEditor::setUpHistoryControls()
{
    setUpHeaderButtons ({ { undoButton, "Undo", "Undoes the last change made here (" + undoKeys + ")." },
                          { redoButton, "Redo", "Redoes the last change undone (" + redoKeys + ")." },
                          { compareButton, "A/B compare", "Switches between two settings, A and B, to compare them." },
                          { copyButton, "Copy A to B", "Copies the settings shown into the other slot." } });

    // The buttons follow the history straight after each change, so that Tab finds undo
    // as soon as there is something to undo. The history reports from inside a
    // parameter's gesture, when the framework holds a lock the audio thread may want, so
    // the buttons are updated just after.
    processorRef.history.onChange = [this] { triggerAsyncUpdate(); };
    undoButton.onClick = [this] { undo(); };
    redoButton.onClick = [this] { redo(); };
    for (auto* button : { &undoButton, &redoButton })
    {
        button->makeMenu = [this]
        {
            auto& history = processorRef.history;
            juce::PopupMenu menu;
            menu.addItem ("Undo " + history.getUndoName(), history.canUndo(), false, [this] { undo(); });
            menu.addItem ("Redo " + history.getRedoName(), history.canRedo(), false, [this] { redo(); });
            return menu;
        };
    }

    compareButton.onClick = [this]
    {
        processorRef.abCompare.switchSlots();
        syncPresetBox (true);
        updateHistoryControls();
    };
    copyButton.onClick = [this]
    {
        processorRef.abCompare.copyShownToOther();
        updateHistoryControls();
    };
    for (auto* button : { &compareButton, &copyButton })
    {
        button->makeMenu = [this]
        {
            auto& ab = processorRef.abCompare;
            const auto shown = AbCompare::nameOf (ab.getShownSlot()), other = AbCompare::nameOf (ab.getOtherSlot());
            juce::PopupMenu menu;
            menu.addItem ("Switch to " + other, [this] { compareButton.press(); });
            menu.addItem ("Copy " + shown + " to " + other, [this] { copyButton.press(); });
            return menu;
        };
    }
}

void EmberluneAudioProcessorEditor::setUpPanels()
{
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
    duckSwitch.setTooltip (ControlDescriptions::describe (ParamIDs::duckEnabled));
    addAndMakeVisible (duckSwitch);

    syncSwitchAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        processorRef.apvts, ParamIDs::predelaySync, syncSwitch);
    syncSwitch.setButtonText ("Sync");
    syncSwitch.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    if (auto* param = processorRef.apvts.getParameter (ParamIDs::predelaySync))
    {
        syncSwitch.setParameter (param);
        syncSwitch.setTitle (param->getName (64));
    }
    syncSwitch.setTooltip (ControlDescriptions::describe (ParamIDs::predelaySync));
    // However it changes (a click, the host's automation, a preset, undo), the knob follows.
    syncSwitch.onStateChange = [this] { updatePreDelayKnob(); };
    addAndMakeVisible (syncSwitch);
    getPreDelayKnob().onValueChange = [this] { updatePreDelayKnob(); };
    updatePreDelayKnob();
}

void EmberluneAudioProcessorEditor::setUpFocusOrder()
{
    // Tab walks the controls in reading order: the header's from left to right, the
    // knobs panel by panel, then the switch.
    auto focusOrder = 0;
    for (juce::Component* control : std::initializer_list<juce::Component*> {
             &previousButton, &presetBox, &nextButton, &presetMenuButton, &undoButton, &redoButton,
             &compareButton, &copyButton })
        control->setExplicitFocusOrder (++focusOrder);
    // The sync switch comes straight after the knob it belongs to.
    for (auto* group : { &reverbKnobs, &modulationKnobs, &toneKnobs, &duckingKnobs })
    {
        for (auto& knob : *group)
        {
            knob->slider.setExplicitFocusOrder (++focusOrder);
            if (&knob->slider == &getPreDelayKnob())
                syncSwitch.setExplicitFocusOrder (++focusOrder);
        }
    }
    duckSwitch.setExplicitFocusOrder (++focusOrder);

    // The editor takes the focus when its window does, so that no control shows a ring
    // until the keyboard is used; Tab then enters the controls.
    setWantsKeyboardFocus (true);
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
}

EmberluneAudioProcessorEditor::~EmberluneAudioProcessorEditor()
{
    presetBox.onPopup = nullptr;
    processorRef.history.onChange = nullptr;
    syncSwitch.onStateChange = nullptr;
    getPreDelayKnob().onValueChange = nullptr;
    cancelPendingUpdate();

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

    attachKnob (*knob, parameterId);

    // The caption names the knob for the eye; the slider's title, the parameter's full
    // name ("Duck Depth", not "Depth"), names it for a screen reader.
    const auto tooltip = ControlDescriptions::describe (parameterId);
    slider.setTooltip (tooltip);
    knob->caption.setTooltip (tooltip);
    knob->caption.setAccessible (false);

    addAndMakeVisible (slider);
    addAndMakeVisible (knob->caption);
    group.push_back (std::move (knob));
}

void EmberluneAudioProcessorEditor::attachKnob (Knob& knob, const char* parameterId)
{
    auto& slider = knob.slider;
    knob.attachment.reset();
    knob.attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processorRef.apvts, parameterId, slider);

    // The value box shows the parameter's own text with its unit: "2.00 s", "-40.0 dB",
    // "1/8 D" (a note has none).
    if (auto* param = processorRef.apvts.getParameter (parameterId))
    {
        slider.setParameter (param);
        slider.setTitle (param->getName (64));
        slider.textFromValueFunction = [param] (double value)
        {
            return (param->getText (param->convertTo0to1 ((float) value), 0) + " " + param->getLabel()).trimEnd();
        };
        slider.updateText();
    }
}

bool EmberluneAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    // Keys meant for a value box that came to the editor itself.
    if (KnobSlider::passToTheBoxBeingTyped (*this, key))
        return true;

    // Undo and redo, wherever the focus is in the editor: a control that has no use for
    // the keys passes them up to here. A value box being typed in keeps them for its text.
    // With nothing to undo or redo the keys go on to the host, for its own undo.
    const auto command = juce::ModifierKeys::commandModifier;
    if (key == juce::KeyPress ('z', command, 0) && processorRef.history.canUndo())
    {
        undo();
        return true;
    }

    if ((key == juce::KeyPress ('z', command | juce::ModifierKeys::shiftModifier, 0)
         || key == juce::KeyPress ('y', command, 0))
        && processorRef.history.canRedo())
    {
        redo();
        return true;
    }

    // With the focus on the editor itself (as when its window has just been focused),
    // Tab enters the controls at the first, Shift-Tab at the last. From a control, Tab
    // is left to the framework's walk.
    if (key.getKeyCode() == juce::KeyPress::tabKey && hasKeyboardFocus (false))
    {
        const auto controls = createKeyboardFocusTraverser()->getAllComponents (this);
        if (! controls.empty())
        {
            keys.focus (*(key.getModifiers().isShiftDown() ? controls.back() : controls.front()));
            return true;
        }
    }

    return keys.unusedByTheEditor (key);
}

void EmberluneAudioProcessorEditor::parentHierarchyChanged()
{
    keys.windowChanged();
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
    layoutHeader (headerArea);
    presetDialog.setBounds (getLocalBounds());

    area = area.reduced (8);
    const auto bottomRow = area.removeFromBottom (rowHeight);
    area.removeFromBottom (8);
    const auto middleRow = area.removeFromBottom (rowHeight);
    area.removeFromBottom (8);
    spectrum.setBounds (area);

    layoutRow (middleRow, reverbPanel, reverbKnobs, modulationPanel, modulationKnobs);
    layoutRow (bottomRow, tonePanel, toneKnobs, duckingPanel, duckingKnobs);

    duckSwitch.setBounds (duckingPanel.getSwitchBounds() + duckingPanel.getPosition());

    // The sync switch in the Reverb panel's title strip, over the Pre-Delay knob: its LED
    // and its word centred on the knob's column.
    const auto& preDelayCaption = reverbKnobs[preDelayKnobIndex]->caption;
    constexpr int syncWidth = 62;
    syncSwitch.setBounds (preDelayCaption.getBounds().getCentreX() - syncWidth / 2, reverbPanel.getY(),
                          syncWidth, SectionPanel::titleHeight);
}

void EmberluneAudioProcessorEditor::layoutHeader (juce::Rectangle<int> headerArea)
{
    constexpr int controlHeight = 24, gap = 2, groupGap = 10, margin = 10;
    constexpr int arrowWidth = 24, menuWidth = 26, undoWidth = 26, compareWidth = 46, copyWidth = 38;
    constexpr int labelWidth = 46, minBoxWidth = 120, maxBoxWidth = 240;

    const auto y = headerArea.getY() + (headerArea.getHeight() - controlHeight) / 2;
    auto place = [y] (juce::Component& c, int x, int width) { c.setBounds (x, y, width, controlHeight); };

    // At the right: undo and redo, then the A/B switch and its copy button.
    auto x = headerArea.getRight() - margin;
    place (copyButton, x -= copyWidth, copyWidth);
    place (compareButton, x -= gap + compareWidth, compareWidth);
    x -= groupGap;
    place (redoButton, x -= undoWidth, undoWidth);
    place (undoButton, x -= gap + undoWidth, undoWidth);
    const auto rightGroupLeft = x - 16;

    // The preset browser in the middle of the bar where there is room, and never over the
    // product name; the "Preset" label only where it fits.
    const auto leftLimit = headerArea.getX() + (int) std::ceil (header.getTitleRight()) + 16;
    const auto fixedWidth = arrowWidth + gap + gap + arrowWidth + gap + menuWidth;
    const auto room = rightGroupLeft - leftLimit;
    const auto showLabel = room - fixedWidth - labelWidth >= minBoxWidth;
    const auto boxWidth = juce::jlimit (minBoxWidth, maxBoxWidth, room - fixedWidth - (showLabel ? labelWidth : 0));
    const auto groupWidth = fixedWidth + boxWidth;

    auto left = headerArea.getCentreX() - groupWidth / 2;
    left = std::min (left, rightGroupLeft - groupWidth);
    left = std::max (left, leftLimit + (showLabel ? labelWidth : 0));

    x = left;
    place (previousButton, x, arrowWidth);
    place (presetBox, x += arrowWidth + gap, boxWidth);
    place (nextButton, x += boxWidth + gap, arrowWidth);
    place (presetMenuButton, x += arrowWidth + gap, menuWidth);

    presetLabel.setVisible (showLabel);
    presetLabel.setBounds (left - labelWidth, y, labelWidth - 4, controlHeight);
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

void EmberluneAudioProcessorEditor::tick()
{
    // Out of sight (the host hid the window), nothing is brought up to date: the first
    // tick once it shows again does it.
    if (getPeer() != nullptr && ! WindowVisibility::isOnScreen (*this))
    {
        // The tooltip window follows the mouse on a timer of its own, and would show a
        // tip in a window nobody sees: it goes until the editor shows again.
        tooltipWindow.reset();
        return;
    }

    if (tooltipWindow == nullptr)
        tooltipWindow = std::make_unique<juce::TooltipWindow> (this, tooltipDelayMs);

    syncPresetBox();
    updateDuckingControls();
    updateHistoryControls();
    // The tempo may have moved, and with it a note's milliseconds.
    updatePreDelayKnob();
}

juce::String EmberluneAudioProcessorEditor::describeNote (double index) const
{
    const auto& note = NoteValue::at (juce::roundToInt (index));
    const auto bpm = processorRef.tempoBpm.load();
    const auto ms = note.delayMilliseconds (bpm, 1000.0 * ReverbEngine::maxSyncedPreDelaySeconds);
    return juce::String (note.text) + ", " + juce::String (ms, 1) + " ms at "
         + juce::String (bpm, bpm == std::round (bpm) ? 0 : 1) + " BPM";
}

void EmberluneAudioProcessorEditor::updatePreDelayKnob()
{
    auto& knob = *reverbKnobs[preDelayKnobIndex];
    auto& slider = knob.slider;
    const auto synced = syncSwitch.getToggleState();

    if (synced != preDelayShowsNote)
    {
        // A drag in progress ends with the parameter it began on. The new attachment sets
        // the knob's value, which comes back here: by then it is settled.
        slider.finishDrag();
        preDelayShowsNote = synced;
        attachKnob (knob, synced ? ParamIDs::predelayNote : ParamIDs::predelay);
        slider.describeValue = synced ? std::function<juce::String (double)> ([this] (double v) { return describeNote (v); })
                                      : nullptr;
        slider.repaint();
    }

    const auto tooltip = synced ? ControlDescriptions::describe (ParamIDs::predelayNote) + " " + describeNote (slider.getValue()) + "."
                                : ControlDescriptions::describe (ParamIDs::predelay);
    if (tooltip != preDelayTooltip)
    {
        preDelayTooltip = tooltip;
        slider.setTooltip (tooltip);
        knob.caption.setTooltip (tooltip);
    }
}

void EmberluneAudioProcessorEditor::handleAsyncUpdate()
{
    updateHistoryControls();
}

void EmberluneAudioProcessorEditor::syncPresetBox (bool force)
{
    // The selector tells of a choice through the message loop: until it has, a changed
    // selection is the user's, not stale.
    if (! force && presetBox.getSelectedId() != lastShownPresetId)
        return;

    // Id 0 clears the selection, which shows "Custom".
    const auto id = presets.findCurrentId();

    if (presetBox.getSelectedId() != id)
        presetBox.setSelectedId (id, juce::dontSendNotification);

    lastShownPresetId = id;
}

void EmberluneAudioProcessorEditor::updateHistoryControls()
{
    auto& history = processorRef.history;
    undoButton.setEnabled (history.canUndo());
    redoButton.setEnabled (history.canRedo());
    undoButton.setDescription (history.canUndo() ? "Undo " + history.getUndoName() : juce::String());
    redoButton.setDescription (history.canRedo() ? "Redo " + history.getRedoName() : juce::String());

    auto& ab = processorRef.abCompare;
    const auto shown = AbCompare::nameOf (ab.getShownSlot()), other = AbCompare::nameOf (ab.getOtherSlot());
    const auto slot = ab.getShownSlot() == AbCompare::Slot::a ? 0 : 1;
    compareButton.setShownSlot (slot);
    copyButton.setShownSlot (slot);
    compareButton.setDescription (shown + " shown");
    copyButton.setTitle ("Copy " + shown + " to " + other);
}

void EmberluneAudioProcessorEditor::undo()
{
    processorRef.history.undo();
    syncPresetBox (true);
    updateHistoryControls();
}

void EmberluneAudioProcessorEditor::redo()
{
    processorRef.history.redo();
    syncPresetBox (true);
    updateHistoryControls();
}

void EmberluneAudioProcessorEditor::refreshPresetList()
{
    presets.refresh();

    presetBox.clear (juce::dontSendNotification);

    // The user's presets in a section of their own; a file that cannot be used greyed.
    auto userSection = false;
    for (const auto& item : presets.getItems())
    {
        const auto isUsers = item.id >= PresetBrowser::firstUserPresetId;
        if (isUsers && ! userSection)
        {
            presetBox.addSectionHeading ("User presets");
            userSection = true;
        }

        presetBox.addItem (item.text, item.id);
        if (isUsers)
            presetBox.setItemEnabled (item.id, item.usable);
    }

    syncPresetBox (true);
}

const UserPreset* EmberluneAudioProcessorEditor::getShownUserPreset() const
{
    return presets.findUserPreset (presetBox.getSelectedId());
}

void EmberluneAudioProcessorEditor::loadPresetById (int itemId)
{
    if (! presets.load (itemId))
        return;

    syncPresetBox (true);
    updateHistoryControls();
}

void EmberluneAudioProcessorEditor::stepPreset (int direction)
{
    refreshPresetList();

    if (presets.step (presetBox.getSelectedId(), direction) == 0)
        return;

    syncPresetBox (true);
    updateHistoryControls();
}

juce::PopupMenu EmberluneAudioProcessorEditor::createPresetMenu()
{
    refreshPresetList();
    const auto* shown = getShownUserPreset();
    const auto hasUserPreset = shown != nullptr;

    juce::PopupMenu menu;
    menu.addItem ("Save Preset...", [this] { askToSavePreset(); });
    menu.addItem ("Rename...", hasUserPreset, false, [this] { askToRenamePreset(); });
    menu.addItem ("Delete", hasUserPreset, false, [this] { askToDeletePreset(); });
    menu.addSeparator();
    menu.addItem ("Show Preset Folder", [this] { showPresetFolder(); });
    menu.addSeparator();
    menu.addItem ("Manual", [this] { showManual(); });
    return menu;
}

void EmberluneAudioProcessorEditor::askToSavePreset()
{
    const auto* shown = getShownUserPreset();
    presets.forgetReplaceQuestion();

    presetDialog.askForName ("Save Preset", shown != nullptr ? shown->name : juce::String(), "Save",
                             [this] (const juce::String& name)
    {
        // A name that exists is replaced only once the user has been asked about it, and
        // confirms with the same name.
        const auto result = presets.save (name);
        // The store has read the folder again, whatever came of the save.
        refreshPresetList();

        if (result.outcome == UserPresetStore::Outcome::exists)
        {
            presetDialog.setMessage (result.message + " Replace it?", false);
            presetDialog.setConfirmText ("Replace");
            return;
        }

        if (! result.ok())
        {
            presetDialog.setMessage (result.message);
            return;
        }

        presetDialog.close();
    });
}

void EmberluneAudioProcessorEditor::askToRenamePreset()
{
    const auto* shown = getShownUserPreset();
    if (shown == nullptr)
        return;

    presetDialog.askForName ("Rename Preset", shown->name, "Rename", [this, oldName = shown->name] (const juce::String& name)
    {
        const auto result = presets.rename (oldName, name);
        refreshPresetList();

        if (! result.ok())
        {
            presetDialog.setMessage (result.message);
            return;
        }

        presetDialog.close();
    });
}

void EmberluneAudioProcessorEditor::askToDeletePreset()
{
    const auto* shown = getShownUserPreset();
    if (shown == nullptr)
        return;

    presetDialog.askToConfirm ("Delete Preset", "Delete the preset " + quoted (shown->name) + "? The settings stay as they are.",
                               "Delete", [this, name = shown->name]
    {
        const auto result = presets.remove (name);
        refreshPresetList();

        if (result.ok())
            presetDialog.close();
        else
            presetDialog.showNotice ("Delete Preset", result.message);
    });
}

void EmberluneAudioProcessorEditor::showPresetFolder()
{
    const auto folder = presets.getFolder();

    if (const auto made = presets.ensureFolder(); ! made.ok())
    {
        presetDialog.showNotice ("Preset Folder", made.message);
        return;
    }

    const auto notice = "No file manager could be started. The presets are in " + folder.getFullPathName();
    // It may start and then find nothing to show the folder with: the notice comes then.
    opener = FolderOpener::open (folder, [this, notice] { presetDialog.showNotice ("Preset Folder", notice); });
    if (opener == nullptr)
        presetDialog.showNotice ("Preset Folder", notice);
}

juce::String EmberluneAudioProcessorEditor::manualNotFoundText (const juce::File& module)
{
    juce::StringArray places;
    for (const auto& place : ManualLocator::candidates (module))
        places.add (place.getFullPathName());
    return "The manual is not installed here. Emberlune looked for it in " + places.joinIntoString (" and ")
         + ". The Debian package and the Windows installer put it there.";
}

void EmberluneAudioProcessorEditor::showManual()
{
    const auto module = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    const auto manual = ManualLocator::find (module);

    if (manual == juce::File())
    {
        presetDialog.showNotice ("Manual", manualNotFoundText (module));
        return;
    }

    const auto notice = "No program could be started to show the manual. It is at " + manual.getFullPathName();
    opener = FolderOpener::open (manual, [this, notice] { presetDialog.showNotice ("Manual", notice); });
    if (opener == nullptr)
        presetDialog.showNotice ("Manual", notice);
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
