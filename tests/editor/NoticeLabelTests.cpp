#include "editor/JuceCompat.h"
#include "editor/NoticeLabel.h"

#include <gtest/gtest.h>

// A notice wraps at whole words; a path too long for a line breaks after a separator,
// and nothing is lost or squeezed.
TEST (NoticeLabel, WrapsWholeWordsAndBreaksPathsAfterTheirSeparators)
{
    const auto font = emberlune::makeFont (12.0f);
    const juce::String path = "/usr/local/share/doc/emberlune/manual/index.html";
    const juce::String text = "The manual is not installed here. Emberlune looked for it in " + path
                            + " and /usr/share/doc/emberlune/manual/index.html.";

    for (const auto width : { 300.0f, 160.0f, 90.0f })
    {
        SCOPED_TRACE (width);
        const auto lines = NoticeLabel::wrap (font, text, width);
        ASSERT_GT (lines.size(), 1);

        juce::String joined;
        for (const auto& line : lines)
        {
            EXPECT_LE (emberlune::stringWidth (font, line), width) << line;
            EXPECT_FALSE (line.startsWith (" ") || line.endsWith (" ")) << "[" << line << "]";
            joined += line + "\n";
        }

        // Put together again (a line broken after a separator runs on, any other break
        // was a space), the lines are the text: no word was broken inside, none lost.
        EXPECT_EQ (joined.replace ("/\n", "/").replace ("\n", " ").trim(), text);
    }

    // Words wider than a line are broken, but never dropped.
    const auto narrow = NoticeLabel::wrap (font, "Supercalifragilistic", 30.0f);
    EXPECT_EQ (narrow.joinIntoString (""), "Supercalifragilistic");
    for (const auto& line : narrow)
        EXPECT_LE (emberlune::stringWidth (font, line), 30.0f) << line;

    // Paragraphs stay apart.
    EXPECT_EQ (NoticeLabel::wrap (font, "One.\nTwo.", 300.0f), juce::StringArray ({ "One.", "Two." }));
}

TEST (NoticeLabel, StandsAsTallAsItsLines)
{
    NoticeLabel label;
    label.setFont (emberlune::makeFont (12.0f));
    label.setBorderSize ({});
    label.setText ("A short one.", juce::dontSendNotification);
    EXPECT_EQ (label.heightFor (300), 12);
    label.setText ("The presets are in /home/someone/.local/share/Tarnwick/Emberlune/Presets", juce::dontSendNotification);
    const auto lines = NoticeLabel::wrap (label.getFont(), label.getText(), 120.0f).size();
    EXPECT_GT (lines, 2);
    EXPECT_EQ (label.heightFor (120), lines * 12);
}
