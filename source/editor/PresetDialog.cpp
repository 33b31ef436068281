#include "PresetDialog.h"
#include "TextFit.h"

#include "HardwareLookAndFeel.h"
#include "JuceCompat.h"
#include "Palette.h"

namespace
{
constexpr int panelWidth = 340, panelHeightWithField = 164, panelHeightWithout = 136;
// The panel's padding, its title row, and the buttons' row with the gap above it.
constexpr int padding = 16, titleHeight = 26, buttonsHeight = 26 + 6;
// The field's row with the gap below it.
constexpr int fieldHeight = 28 + 6;
}

PresetDialog::PresetDialog()
{
    setWantsKeyboardFocus (true);
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);

    nameField.setFont (emberlune::makeFont (14.0f));
    nameField.setTitle ("Preset name");
    nameField.setTextToShowWhenEmpty ("Preset name", Palette::textSecondary.withAlpha (0.6f));
    nameField.setSelectAllWhenFocused (true);
    nameField.onReturnKey = [this] { confirm(); };
    nameField.onEscapeKey = [this] { close(); };
    nameField.onTextChange = [this]
    {
        // The answer to an earlier name no longer holds.
        message.setText ({}, juce::dontSendNotification);
        resized();
        repaint();
        confirmButton.setButtonText (defaultConfirmText);
        if (onNameEdited != nullptr)
            onNameEdited();
    };
    addChildComponent (nameField);

    message.setFont (emberlune::makeFont (12.0f));
    message.setColour (juce::Label::textColourId, Palette::duckOrange);
    message.setJustificationType (juce::Justification::topLeft);
    message.setMinimumHorizontalScale (1.0f);
    addAndMakeVisible (message);

    cancelButton.setButtonText ("Cancel");
    cancelButton.onClick = [this] { close(); };
    addAndMakeVisible (cancelButton);

    confirmButton.onClick = [this] { confirm(); };
    addAndMakeVisible (confirmButton);

    setVisible (false);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

PresetDialog::~PresetDialog()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void PresetDialog::focusFirstControl()
{
    if (nameField.isVisible())
        nameField.grabKeyboardFocus();
    else
        confirmButton.grabKeyboardFocus();
}

void PresetDialog::globalFocusChanged (juce::Component* focused)
{
    // The dialog opens from a menu's choice while the menu's own window still has the
    // system's focus. When the host's window gets it back, the framework hands the
    // keyboard to the control that had it before the menu opened (the menu button),
    // after the dialog took it. While the dialog is open, the keys are the dialog's.
    if (! isOpen() || focused == nullptr || focused == this || isParentOf (focused))
        return;

    if (auto* editor = getParentComponent(); editor != nullptr && editor->isParentOf (focused))
        focusFirstControl();
}

void PresetDialog::open (const juce::String& titleText, const juce::String& confirmText, bool withField, bool withCancel)
{
    title = titleText;
    defaultConfirmText = confirmText;
    confirmButton.setButtonText (confirmText);
    message.setText ({}, juce::dontSendNotification);
    nameField.setVisible (withField);
    cancelButton.setVisible (withCancel);
    setTitle (titleText);

    if (! isVisible())
        focusBefore = juce::Component::getCurrentlyFocusedComponent();

    setVisible (true);
    toFront (false);
    resized();
    repaint();

    if (! isCurrentlyModal (false))
        enterModalState (false);
    focusFirstControl();
}

void PresetDialog::askForName (const juce::String& titleText, const juce::String& initialName,
                               const juce::String& confirmText, std::function<void (const juce::String&)> onConfirm)
{
    nameAction = std::move (onConfirm);
    confirmAction = nullptr;
    nameField.setText (initialName, juce::dontSendNotification);
    open (titleText, confirmText, true, true);
    nameField.selectAll();
}

void PresetDialog::askToConfirm (const juce::String& titleText, const juce::String& question,
                                 const juce::String& confirmText, std::function<void()> onConfirm)
{
    nameAction = nullptr;
    confirmAction = std::move (onConfirm);
    open (titleText, confirmText, false, true);
    setMessage (question, false);
}

void PresetDialog::showNotice (const juce::String& titleText, const juce::String& text)
{
    nameAction = nullptr;
    confirmAction = [this] { close(); };
    open (titleText, "OK", false, false);
    setMessage (text, false);
}

void PresetDialog::setMessage (const juce::String& text, bool isProblem)
{
    message.setColour (juce::Label::textColourId, isProblem ? Palette::duckOrange : Palette::textPrimary);
    message.setText (text, juce::dontSendNotification);
    // The panel grows to a longer message.
    resized();
    repaint();
}

void PresetDialog::setConfirmText (const juce::String& text)
{
    confirmButton.setButtonText (text);
}

void PresetDialog::confirm()
{
    if (! isVisible())
        return;

    // The action may close the dialog, or open it again for another question.
    if (nameAction != nullptr)
    {
        auto action = nameAction;
        action (nameField.getText());
    }
    else if (confirmAction != nullptr)
    {
        auto action = confirmAction;
        action();
    }
    else
    {
        close();
    }
}

void PresetDialog::close()
{
    if (! isVisible())
        return;

    setVisible (false);
    exitModalState (0);
    nameAction = nullptr;
    confirmAction = nullptr;

    if (auto* before = focusBefore.getComponent(); before != nullptr && before->isShowing())
        before->grabKeyboardFocus();
}

bool PresetDialog::canModalEventBeSentToComponent (const juce::Component* target)
{
    // Only the dialog's own window waits for it.
    return target != nullptr && target->getTopLevelComponent() != getTopLevelComponent();
}

void PresetDialog::inputAttemptWhenModal()
{
    // The dialog covers the whole editor: nothing of it can be clicked but the dialog.
}

bool PresetDialog::keyPressed (const juce::KeyPress& key)
{
    // A key for the name that came to the dialog rather than to its field: the window
    // did not have the system's focus when the field asked for the keyboard (a host's
    // window kept it), and the window's keys come here. The field takes it all the same.
    if (nameField.isVisible() && ! nameField.hasKeyboardFocus (false) && key != juce::KeyPress::escapeKey
        && key.getKeyCode() != juce::KeyPress::tabKey)
    {
        nameField.grabKeyboardFocus();
        return nameField.keyPressed (key);
    }

    if (key == juce::KeyPress::escapeKey)
    {
        close();
        return true;
    }

    if (key == juce::KeyPress::returnKey)
    {
        confirm();
        return true;
    }

    // Tab walks the dialog's own controls; nothing else reaches the editor behind.
    return key.getKeyCode() != juce::KeyPress::tabKey;
}

juce::Rectangle<int> PresetDialog::getPanelBounds() const
{
    // As tall as it has always been, or taller when the message needs more lines (a
    // notice naming where files are), within the editor.
    const auto width = std::min (panelWidth, getWidth() - 20);
    const auto withField = nameField.isVisible();
    const auto fixed = 2 * padding + titleHeight + buttonsHeight + (withField ? fieldHeight : 0);
    const auto needed = fixed + message.heightFor (width - 2 * padding);
    const auto height = std::min (std::max (withField ? panelHeightWithField : panelHeightWithout, needed),
                                  std::max (getHeight() - 20, 0));
    return getLocalBounds().withSizeKeepingCentre (width, height);
}

void PresetDialog::resized()
{
    auto panel = getPanelBounds().reduced (padding);
    panel.removeFromTop (titleHeight);

    if (nameField.isVisible())
    {
        nameField.setBounds (panel.removeFromTop (fieldHeight - 6));
        panel.removeFromTop (6);
    }

    auto buttons = panel.removeFromBottom (buttonsHeight - 6);
    panel.removeFromBottom (6);
    message.setBounds (panel);

    confirmButton.setBounds (buttons.removeFromRight (90));
    buttons.removeFromRight (8);
    cancelButton.setBounds (buttons.removeFromRight (90));
}

void PresetDialog::paint (juce::Graphics& g)
{
    // The editor behind, dimmed: it takes no clicks while the dialog is open.
    g.fillAll (juce::Colours::black.withAlpha (0.55f));

    const auto panel = getPanelBounds().toFloat();
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRoundedRectangle (panel.translated (0.0f, 3.0f).expanded (2.0f), 6.0f);

    HardwareLookAndFeel::fillPanelFace (g, panel);
    g.setColour (Palette::outline);
    g.drawRect (panel, 1.0f);

    g.setColour (Palette::textPrimary.withAlpha (0.9f));
    g.setFont (emberlune::makeFont (13.0f, juce::Font::bold).withExtraKerningFactor (0.08f));
    TextFit::drawLine (g, title.toUpperCase(), panel.reduced (16.0f, 12.0f).withHeight (20.0f), juce::Justification::centredLeft, true);
}
