#pragma once

#include "NoticeLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A small dialog over the editor for the preset actions: asking for a name (save,
    rename), confirming (delete) or telling the user something (a folder that cannot be
    written). It stays inside the plug-in's window, as hosts expect, and holds the
    keyboard while it is open: Enter confirms, Escape cancels. A message under the
    field says what was wrong with a name, and the dialog stays open for another.

    While open it is modal to its own window (never to another window, such as another
    instance's editor): whatever the keyboard focus, the window's keys come to it, and
    those for the name reach the field even when the host's window kept the system's
    focus and the framework could not move the keyboard to it. */
class PresetDialog : public juce::Component,
                     private juce::FocusChangeListener
{
public:
    PresetDialog();
    ~PresetDialog() override;

    /** Asks for a name; `onConfirm` receives it, and closes the dialog (or not). */
    void askForName (const juce::String& title, const juce::String& initialName, const juce::String& confirmText,
                     std::function<void (const juce::String&)> onConfirm);
    /** Asks a question that one button confirms. */
    void askToConfirm (const juce::String& title, const juce::String& question, const juce::String& confirmText,
                       std::function<void()> onConfirm);
    /** Says something, with an OK button. */
    void showNotice (const juce::String& title, const juce::String& text);

    /** Called when the user edits the name (through the message loop, as the field
        reports edits). */
    std::function<void()> onNameEdited;

    /** A line under the field: what was wrong (in the warning colour), or a question.
        Cleared as the name is edited. */
    void setMessage (const juce::String& text, bool isProblem = true);
    /** The confirm button's text, until the name is edited; for "Replace". */
    void setConfirmText (const juce::String& text);
    void close();

    bool isOpen() const noexcept { return isVisible(); }
    juce::String getTitleText() const { return title; }
    juce::String getMessage() const { return message.getText(); }
    juce::TextEditor& getNameField() noexcept { return nameField; }
    juce::TextButton& getConfirmButton() noexcept { return confirmButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }

    /** The panel's area in the dialog's (the whole editor's) coordinates. */
    juce::Rectangle<int> getPanelBounds() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    bool canModalEventBeSentToComponent (const juce::Component*) override;
    void inputAttemptWhenModal() override;

private:
    void open (const juce::String& titleText, const juce::String& confirmText, bool withField, bool withCancel);
    void confirm();
    void focusFirstControl();
    void globalFocusChanged (juce::Component* focused) override;

    juce::String title, defaultConfirmText;
    juce::TextEditor nameField;
    NoticeLabel message;
    juce::TextButton confirmButton, cancelButton;
    std::function<void()> confirmAction;
    std::function<void (const juce::String&)> nameAction;
    juce::Component::SafePointer<juce::Component> focusBefore;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetDialog)
};
