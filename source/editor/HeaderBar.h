#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The strip across the top of the editor: brushed face, the maker's logo (which
    opens the About panel when clicked), a divider and the product name. */
class HeaderBar : public juce::Component
{
public:
    /** Uses the logo compiled into the plug-in. */
    HeaderBar();
    /** Uses the given SVG document as the logo; without a usable one the bar shows
        only the product name. */
    HeaderBar (const char* svgData, int svgSize);

    /** Called when the logo is clicked. */
    std::function<void()> onLogoClick;

    /** Where the logo is drawn: 18 px high, 14 px from the left, centred vertically;
        empty when the logo could not be loaded. */
    juce::Rectangle<float> getLogoBounds() const;

    /** Where the product name ends, for laying out controls beside it. */
    float getTitleRight() const;

    bool isLogoHovered() const noexcept { return logoHovered; }
    const juce::Path& getLogoPath() const noexcept { return logoPath; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** The logo resource as one path in its own coordinates; empty if it does not parse. */
    static juce::Path loadLogoPath (const char* svgData, int svgSize);

private:
    float getTitleLeft() const;
    static juce::Font titleFont();
    bool isInLogoHitArea (juce::Point<float> position) const;

    juce::Path logoPath;
    bool logoHovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderBar)
};
