// decimalNumber: std::from_chars, which neither looks at the locale nor needs
// a terminated copy, with strtof's treatment of white space, a plus sign and
// numbers beyond float's range around it.
#include "geometry/decimal_number.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether a number from_chars found out of float's range is too large rather
// than too small: the power of ten of its first significant digit, with the
// exponent added, is 0 or more.
bool beyondTheLargest(const char* c, const char* end)
{
    long long magnitude = 0;
    bool significant = false;
    for (; c < end && isDigit(*c); ++c) {
        if (*c != '0') significant = true;
        if (significant) ++magnitude;
    }
    if (significant) {
        --magnitude;
    } else if (c < end && *c == '.') {
        for (++c; c < end && *c == '0'; ++c) --magnitude;
        --magnitude;
    }
    while (c < end && (isDigit(*c) || *c == '.')) ++c;
    if (c < end && (*c == 'e' || *c == 'E')) {
        ++c;
        bool negative = false;
        if (c < end && (*c == '+' || *c == '-')) negative = *c++ == '-';
        long long exponent = 0;
        // Held far beyond any float's exponent instead of overflowing.
        for (; c < end && isDigit(*c); ++c)
            if (exponent < 1000000000) exponent = exponent * 10 + (*c - '0');
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude >= 0;
}

// libc++ before 17 (Emscripten's) has no from_chars for floats: strtof on a
// terminated copy stands in, with from_chars's results. Its locale is always
// "C" there. The copy ends before an 'x', since from_chars reads no hex.
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
std::from_chars_result fromChars(const char* begin, const char* end, float& value)
{
    const char* stop = begin;
    while (stop < end && !isSpace(*stop) && *stop != 'x' && *stop != 'X' && *stop != '\0') ++stop;
    const std::string copy(begin, stop);
    char* parsed = nullptr;
    errno = 0;
    const float read = std::strtof(copy.c_str(), &parsed);
    const char* next = begin + (parsed - copy.c_str());
    if (next == begin) return {begin, std::errc::invalid_argument};
    if (errno == ERANGE && (std::isinf(read) || read == 0)) return {next, std::errc::result_out_of_range};
    value = read;
    return {next, std::errc()};
}
#else
std::from_chars_result fromChars(const char* begin, const char* end, float& value)
{
    return std::from_chars(begin, end, value, std::chars_format::general);
}
#endif

}  // namespace

float decimalNumber(const char* begin, const char* end)
{
    const char* c = begin;
    while (c < end && isSpace(*c)) ++c;
    bool negative = false;
    if (c < end && (*c == '+' || *c == '-')) negative = *c++ == '-';
    // from_chars takes no sign of its own here: "+-1" is no number.
    if (c == end || *c == '-' || *c == '+') return 0;
    float value = 0;
    const std::from_chars_result result = fromChars(c, end, value);
    if (result.ec == std::errc::invalid_argument) return 0;
    if (result.ec == std::errc::result_out_of_range) value = beyondTheLargest(c, result.ptr) ? HUGE_VALF : 0.0f;
    return negative ? -value : value;
}
