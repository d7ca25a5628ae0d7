#pragma once

#include <cstdint>

namespace kestrune {

// Reads the common number of raster and point files, digits with an
// optional fraction ("1234.567", "12", ".5", "7."), without a sign, at the
// speed of its digits. Such a number of at most 19 digits, whose digits
// make a whole number up to 2^53, is the quotient of two doubles that hold
// it exactly (10^19 is one), and IEEE division rounds that quotient
// as a correctly rounded reading rounds the text: the same double as
// fast_float's (its first path too). Returns the end of the number, or
// nullptr where the text is no such number (no digit, too many, an exponent
// after it), which the caller then reads the general way. What follows the
// number is the caller's to check.
inline const char* readPlainDecimal(const char* p, const char* end, double& value) {
    static constexpr double kPowersOfTen[20] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                                1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
    auto isDigit = [](char c) { return static_cast<unsigned char>(c - '0') < 10; };
    std::uint64_t whole = 0;  // wraps past 19 digits, which are refused below
    const char* at = p;
    for (; at != end && isDigit(*at); ++at) whole = whole * 10 + static_cast<std::uint64_t>(*at - '0');
    const long wholeDigits = at - p;
    long decimals = 0;
    if (at != end && *at == '.') {
        const char* fraction = ++at;
        for (; at != end && isDigit(*at); ++at) whole = whole * 10 + static_cast<std::uint64_t>(*at - '0');
        decimals = at - fraction;
    }
    const long digits = wholeDigits + decimals;
    if (digits == 0 || digits > 19 || whole > (std::uint64_t{1} << 53)) return nullptr;
    if (at != end && (*at == 'e' || *at == 'E')) return nullptr;
    value = static_cast<double>(whole) / kPowersOfTen[decimals];
    return at;
}

}  // namespace kestrune
