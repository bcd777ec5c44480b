// Decimal numbers as text files write them ("-1.2345678901234567E+02"),
// converted without the C locale's decimal point and of any length.
#pragma once

// The float that the start of [begin, end) spells, as strtof reads it in the
// "C" locale: leading white space skipped, an optional sign, digits with an
// optional point and exponent, or "inf", "infinity", "nan"; whatever follows
// is ignored, and text that starts no number gives 0. A magnitude beyond
// float's range gives infinity, one below it zero, each with its sign.
// Hexadecimal notation is not read (it gives 0): no DXF writer uses it.
float decimalNumber(const char* begin, const char* end);
