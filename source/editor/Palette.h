/*
 * Holds opaque ARGB colours as inline constants, so each is one object shared by every source file
 * that includes the header. Drawing code makes its translucent and brighter shades from them where
 * it needs them. A colour built from another, here or at file scope in a source file, needs that
 * other one defined above it, since they are initialised in that order.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

/** Every colour the editor draws with. Components use these names, never raw values. */
namespace Palette
{
inline const juce::Colour background      { 0xff17171d };
// Must stay opaque: the spectrum display fills its background with it and tells the framework that
// nothing behind needs painting.
inline const juce::Colour screen          { 0xff111116 };
inline const juce::Colour panelBody       = screen;
inline const juce::Colour panelFace       { 0xff20212a };
inline const juce::Colour outline         { 0xff3a3a46 };
inline const juce::Colour grid            { 0xff2a2a34 };
inline const juce::Colour textPrimary     { 0xffe8e8ec };
inline const juce::Colour textSecondary   { 0xff9aa3b0 };
inline const juce::Colour accent          { 0xff5b9bd5 };
inline const juce::Colour traceNeutral    { 0xff8a94a3 };
inline const juce::Colour duckOrange      { 0xffe0915a };
inline const juce::Colour meterNeutral    { 0xffb4bccb };
inline const juce::Colour popupBackground { 0xff2a2a32 };
inline const juce::Colour knobTrack       { 0xff33333c };
inline const juce::Colour logoLight       { 0xffdfe3ea };
inline const juce::Colour logoShade       { 0xff8e96a6 };

// Used only by the look and feel's own drawing.
inline const juce::Colour knobBodyTop     { 0xff7b8090 };
inline const juce::Colour knobBodyBottom  { 0xff1b1c21 };
inline const juce::Colour knobCapLight    { 0xff4b4f5c };
inline const juce::Colour knobCapDark     { 0xff24262d };
inline const juce::Colour wellRimTop      { 0xff060608 };
inline const juce::Colour wellRimBottom   { 0xff474b57 };
inline const juce::Colour wellFillTop     { 0xff050507 };
inline const juce::Colour wellFillBottom  { 0xff0e0e12 };
} // namespace Palette
