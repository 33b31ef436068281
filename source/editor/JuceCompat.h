#pragma once

// The few places where JUCE 7 and JUCE 8 differ for this editor, in one place.

#include <juce_graphics/juce_graphics.h>

namespace emberlune
{
/** The platform's default sans-serif face at a fixed pixel height. JUCE 8 builds fonts
    from FontOptions and deprecates the (height, style) constructor that JUCE 7 has. */
inline juce::Font makeFont (float height, int styleFlags = juce::Font::plain)
{
   #if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (height, styleFlags));
   #else
    return juce::Font (height, styleFlags);
   #endif
}
/** How wide one line of the text is in the font. JUCE 8 measures through a glyph
    arrangement and deprecates the font's own measure. */
inline float stringWidth (const juce::Font& font, const juce::String& text)
{
   #if JUCE_MAJOR_VERSION >= 8
    return juce::GlyphArrangement::getStringWidth (font, text);
   #else
    return font.getStringWidthFloat (text);
   #endif
}

/** The licence under which the VST3 SDK that this JUCE bundles is used: JUCE 8 ships
    the SDK's MIT-licensed release, JUCE 7 the earlier one that we use under its GPLv3
    option. */
inline const char* vst3SdkLicenceName()
{
   #if JUCE_MAJOR_VERSION >= 8
    return "MIT licence";
   #else
    return "GPLv3 licence";
   #endif
}
} // namespace emberlune
