#include "LeadingNumber.h"

double readLeadingNumber (const juce::String& text)
{
    // JUCE's reader gathers the exponent's digits in an int, which overflows (undefined
    // behaviour, and in practice a wrapped, arbitrary exponent) once the exponent has ten
    // digits, as a damaged state or a stray paste can give it. An exponent of nine digits
    // already puts every double at infinity or zero, so a longer one is cut to nine nines
    // before JUCE reads the text; the value read is the same as with the full exponent.
    const auto start = text.getCharPointer();
    auto p = start.findEndOfWhitespace();

    const auto negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;

    auto anyDigit = false, nonZeroDigit = false;
    auto skipDigits = [&]
    {
        for (; p.isDigit(); ++p)
        {
            anyDigit = true;
            nonZeroDigit = nonZeroDigit || *p != '0';
        }
    };

    skipDigits();
    if (*p == '.')
        ++p;
    skipDigits();

    if (*p != 'e' && *p != 'E')
        return text.getDoubleValue();

    // JUCE also makes zero with a large exponent ("0e400") infinite.
    if (anyDigit && ! nonZeroDigit)
        return negative ? -0.0 : 0.0;

    ++p;

    if (*p == '-' || *p == '+')
        ++p;

    const auto exponentStart = p;

    while (*p == '0')
        ++p;

    auto significantDigits = 0;
    for (auto q = p; q.isDigit(); ++q)
        ++significantDigits;

    constexpr auto maxExponentDigits = 9;
    if (significantDigits <= maxExponentDigits)
        return text.getDoubleValue();

    return (juce::String (start, exponentStart) + juce::String::repeatedString ("9", maxExponentDigits)).getDoubleValue();
}
