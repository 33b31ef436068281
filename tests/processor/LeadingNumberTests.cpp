/*
 * Pins down what readLeadingNumber makes of text: a table pairs strings with the exact double
 * expected, and separate checks cover the two outcomes that equality cannot express, NaN and the
 * sign of a zero.
 */
#include "processor/LeadingNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST (LeadingNumber, LeadingNumbersAreReadForAnyText)
{
    constexpr auto inf = std::numeric_limits<double>::infinity();

    struct Case { const char* text; double expected; };
    const Case cases[] {
        { "0.5", 0.5 },
        { "  +2.5e1 ms", 25.0 },
        { "-12.25dB", -12.25 },
        { "12.34.5", 12.34 },
        { ".5", 0.5 },
        { "5e", 5.0 },
        { "5e+", 5.0 },
        { "word", 0.0 },
        { "", 0.0 },
        { "-inf", -inf },
        { "1e0000000000003", 1000.0 },           // long exponent, few significant digits
        { "1e308", 1e308 },
        { "1e309", inf },
        { "1e999999999", inf },                  // the longest exponent read as it stands
        { "1e1000000000", inf },                 // one digit more: cut, same outcome
        { "1e2600038410", inf },
        { "-3.5E+77777777777777777777", -inf },
        { "1e-2600038410", 0.0 },
        { "0.0001e-4294967296", 0.0 },
        { "0e400", 0.0 },
        { "-0.000e99999999999", 0.0 },
    };

    // Exact comparison works for the infinities too, but -0.0 equals 0.0, so the zero rows say
    // nothing about sign.
    for (const auto& c : cases)
        EXPECT_EQ (readLeadingNumber (c.text), c.expected) << "'" << c.text << "'";

    // NaN is unequal even to itself, so it cannot be a table row.
    EXPECT_TRUE (std::isnan (readLeadingNumber ("nan")));
    // The minus survives both underflow and a zero mantissa.
    EXPECT_TRUE (std::signbit (readLeadingNumber ("-1e-2600038410")));
    EXPECT_TRUE (std::signbit (readLeadingNumber ("-0e400")));
}
