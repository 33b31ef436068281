#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#if ! defined (EMBERLUNE_MAKER_NAME) || ! defined (EMBERLUNE_MAKER_URL)
 #error "The build sets EMBERLUNE_MAKER_NAME and EMBERLUNE_MAKER_URL, the maker's name and web address"
#endif

/** The overlay that says what the plug-in is: a translucent shade over the editor
    with a card holding the logo, name, version, the software it contains and a link
    to the maker. Hides on a click outside the card, on the close cross, or Escape. */
class AboutPanel : public juce::Component
{
public:
    static constexpr const char* makerName = EMBERLUNE_MAKER_NAME;
    static constexpr const char* makerUrl = EMBERLUNE_MAKER_URL;
    /** The maker's web address as the link shows it: without its scheme. */
    static juce::String makerDomain();
    static constexpr juce::uint32 shadeColour = 0xa6000000;

    AboutPanel();
    ~AboutPanel() override;

    void show();

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void resized() override;

    static juce::String licenceText();
    /** The licence text laid out at a width, as the card shows it. */
    static juce::TextLayout licenceLayout (float width);
    static juce::String versionLine();
    /** "© YEAR Tarnwick", the year taken from the build date. */
    static juce::String makerLine();

    juce::Rectangle<int> getCardBounds() const noexcept   { return cardBounds; }
    juce::Rectangle<int> getCloseBounds() const noexcept  { return closeBounds; }
    const juce::HyperlinkButton& getLink() const noexcept { return link; }

private:
    // The card's title band at the top and the footer row at the bottom.
    static constexpr int bandHeight = 98, footerHeight = 40;

    juce::Rectangle<int> cardBounds;
    // The licence text laid out at the card's text width, made as the card is sized.
    juce::TextLayout licence;
    juce::Rectangle<int> closeBounds;
    juce::Path logoPath;
    juce::HyperlinkButton link;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
};
