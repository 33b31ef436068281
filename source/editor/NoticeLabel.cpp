/*
 * Wraps a message into lines and draws them one below another. Paint and heightFor both take their
 * lines from wrap, so a label given the height for its width has room for each line it draws. Wrap
 * fills lines word by word and turns to breakWord only for a word wider than a whole line.
 */
#include "NoticeLabel.h"

#include "JuceCompat.h"
#include "TextFit.h"

#include <cmath>

namespace
{
/** The pieces a word too long for a line may be broken into: after each separator of a
    path, and, where a piece is still too long, as many characters as fit. */
juce::StringArray breakWord (const juce::Font& font, const juce::String& word, float width)
{
    juce::StringArray pieces;
    juce::String piece;
    for (auto c : word)
    {
        piece += juce::String::charToString (c);
        if (c == '/' || c == '\\')
        {
            pieces.add (piece);
            piece.clear();
        }
    }
    // What follows the last separator: "/usr/share" gives "/", "usr/" and "share".
    if (piece.isNotEmpty())
        pieces.add (piece);

    juce::StringArray fitted;
    for (const auto& p : pieces)
    {
        if (emberlune::stringWidth (font, p) <= width)
        {
            fitted.add (p);
            continue;
        }
        juce::String run;
        for (auto c : p)
        {
            const auto next = run + juce::String::charToString (c);
            // A run takes its first character whatever the width, so a very narrow label still
            // gets one character a line and no empty pieces.
            if (run.isNotEmpty() && emberlune::stringWidth (font, next) > width)
            {
                fitted.add (run);
                run = juce::String::charToString (c);
            }
            else
            {
                run = next;
            }
        }
        if (run.isNotEmpty())
            fitted.add (run);
    }
    return fitted;
}
} // namespace

juce::StringArray NoticeLabel::wrap (const juce::Font& font, const juce::String& text, float width)
{
    juce::StringArray lines;
    for (const auto& paragraph : juce::StringArray::fromLines (text))
    {
        juce::String line;
        // An empty line takes its piece without a width check, so no blank line comes before a
        // long one.
        const auto add = [&] (const juce::String& piece, bool spaced)
        {
            const auto candidate = line.isEmpty() ? piece : line + (spaced ? " " : "") + piece;
            if (line.isNotEmpty() && emberlune::stringWidth (font, candidate) > width)
            {
                lines.add (line);
                line = piece;
            }
            else
            {
                line = candidate;
            }
        };

        for (const auto& word : juce::StringArray::fromTokens (paragraph, " ", ""))
        {
            if (word.isEmpty())
                continue;
            if (emberlune::stringWidth (font, word) <= width)
            {
                add (word, true);
                continue;
            }
            // A path: its first piece follows the line's words, the rest run on.
            auto first = true;
            // With "See /usr/share", "/" joins "See" after a space, then "usr/" and "share" follow
            // without one, so the path reads unbroken.
            for (const auto& piece : breakWord (font, word, width))
            {
                add (piece, first);
                first = false;
            }
        }
        // Also runs for an empty paragraph, which keeps blank lines in the message; an empty text
        // has no paragraphs and gives no lines.
        lines.add (line);
    }
    return lines;
}

int NoticeLabel::heightFor (int width) const
{
    const auto font = getFont();
    const auto border = getBorderSize();
    const auto lines = wrap (font, getText(), (float) (width - border.getLeftAndRight()));
    // Rounded up so the last line keeps its full height: three lines of 12.5 need 38, not 37.
    return (int) std::ceil ((float) lines.size() * font.getHeight()) + border.getTopAndBottom();
}

void NoticeLabel::paint (juce::Graphics& g)
{
    if (isBeingEdited())
        return;

    const auto font = getFont();
    auto area = getBorderSize().subtractedFrom (getLocalBounds()).toFloat();
    g.setFont (font);
    g.setColour (findColour (juce::Label::textColourId));
    for (const auto& line : wrap (font, getText(), area.getWidth()))
        TextFit::drawLine (g, line, area.removeFromTop (font.getHeight()), getJustificationType(), false);
}
