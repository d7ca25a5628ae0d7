// The quick reading of plain decimals must give fast_float's double to the
// bit, and leave every other text to the general reading.
#include "common/plain_decimal.hpp"

#include <fast_float/fast_float.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace kestrune {
namespace {

double fastFloatOf(const std::string& text) {
    double value = 0;
    fast_float::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The end of what readPlainDecimal read, as an offset, or -1 for nullptr.
long readEnd(const std::string& text, double& value) {
    const char* after = readPlainDecimal(text.data(), text.data() + text.size(), value);
    return after ? after - text.data() : -1;
}

TEST(PlainDecimal, EveryDecimalItTakesIsFastFloatsDouble) {
    std::mt19937_64 random(5);
    std::size_t taken = 0;
    for (int i = 0; i < 400000; ++i) {
        // Heights and coordinates as files hold them, digits past the limit
        // of 19, and text after them: the next value, a line's end, a
        // character of another kind, or nothing (the end of the text).
        const int wholeDigits = static_cast<int>(random() % 12), decimals = static_cast<int>(random() % 12);
        std::string number;
        for (int d = 0; d < wholeDigits; ++d) number += static_cast<char>('0' + random() % 10);
        if (decimals || random() % 2) number += '.';
        for (int d = 0; d < decimals; ++d) number += static_cast<char>('0' + random() % 10);
        static const char* const kTails[] = {"",
                                             " 1234.567 89",
                                             "\n4321.5\n",
                                             ",7",
                                             "\xfa\xff"
                                             "5.5 5.5 5.5 5",
                                             ": 12345678 12345678",
                                             "? 000000000000000",
                                             "/",
                                             "e5 1234567890123456"};
        const std::string text = number + kTails[random() % 9];
        double value = -1;
        const long end = readEnd(text, value);
        if (end < 0) continue;
        ++taken;
        ASSERT_EQ(end, static_cast<long>(number.size())) << text;
        const double expected = fastFloatOf(number);
        ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << text;
    }
    EXPECT_GT(taken, 250000u);  // most of them: the quick reading is the common one
}

TEST(PlainDecimal, TheLimitsAndOtherTextsGoToTheGeneralReading) {
    double value = 0;
    EXPECT_EQ(readEnd("9007199254740992", value), 16);  // 2^53, exactly a double
    EXPECT_EQ(value, 9007199254740992.0);
    EXPECT_EQ(readEnd("9007199254740993", value), -1);      // above it: rounding to do
    EXPECT_EQ(readEnd(".0000000000000000001", value), 20);  // 19 decimals
    EXPECT_EQ(value, 1e-19);
    EXPECT_EQ(readEnd(".00000000000000000001", value), -1);  // 20 digits
    EXPECT_EQ(readEnd("0000000000000001.234", value), 20);   // 19 digits, leading zeros too
    EXPECT_EQ(value, 1.234);
    EXPECT_EQ(readEnd("00000000000000001.234", value), -1);
    EXPECT_EQ(readEnd("12.5e3", value), -1);  // an exponent
    EXPECT_EQ(readEnd("12.5E-3", value), -1);
    EXPECT_EQ(readEnd(".", value), -1);
    EXPECT_EQ(readEnd("", value), -1);
    EXPECT_EQ(readEnd("-5", value), -1);  // signs are the caller's
    EXPECT_EQ(readEnd("+5", value), -1);
    EXPECT_EQ(readEnd("nan", value), -1);
    EXPECT_EQ(readEnd("7.", value), 2);
    EXPECT_EQ(value, 7.0);
    EXPECT_EQ(readEnd(".25", value), 3);
    EXPECT_EQ(value, 0.25);
    EXPECT_EQ(readEnd("12,5", value), 2);  // what follows is the caller's
    EXPECT_EQ(value, 12.0);
}

}  // namespace
}  // namespace kestrune
