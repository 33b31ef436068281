/*
 * Checks the table of note values row by row against two parallel arrays, then the conversion to
 * milliseconds at a given tempo.
 */
#include "processor/NoteValue.h"

#include <gtest/gtest.h>

#include <iterator>

TEST (NoteValue, TheNoteValuesFromShortestToLongest)
{
    const char* texts[] { "1/64", "1/32 T", "1/64 D", "1/32", "1/16 T", "1/32 D", "1/16",
                          "1/8 T", "1/16 D", "1/8", "1/4 T", "1/8 D", "1/4" };
    // T is two thirds of the plain value and D one and a half times: 1/8 is 1/2, so 1/8 T is 1/3
    // and 1/8 D is 3/4.
    const double quarters[] { 1.0 / 16, 1.0 / 12, 3.0 / 32, 1.0 / 8, 1.0 / 6, 3.0 / 16, 1.0 / 4,
                              1.0 / 3, 3.0 / 8, 1.0 / 2, 2.0 / 3, 3.0 / 4, 1.0 };
    // Stops here on a mismatch, since the loop indexes all() by the length of texts.
    ASSERT_EQ (NoteValue::all().size(), std::size (texts));
    for (size_t i = 0; i < std::size (texts); ++i)
    {
        EXPECT_STREQ (NoteValue::all()[i].text, texts[i]);
        EXPECT_DOUBLE_EQ (NoteValue::all()[i].quarterNotes(), quarters[i]) << texts[i];
    }
    EXPECT_STREQ (NoteValue::at (NoteValue::defaultIndex).text, "1/16");
    // A quarter note at 60 BPM is a second; at 120 a dotted eighth is 375 ms.
    EXPECT_DOUBLE_EQ (NoteValue::at (12).milliseconds (60.0), 1000.0);
    EXPECT_DOUBLE_EQ (NoteValue::at (11).milliseconds (120.0), 375.0);
}
