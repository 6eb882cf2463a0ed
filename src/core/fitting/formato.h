#pragma once
// Number texts of the fitting screens and files, independent of the process
// locale: a fixed number of decimals after rounding to a number of
// significant digits, falling back to scientific notation for values whose
// integer part has more digits than that.
#include <string>

namespace tarvo::fitting {

// v rounded to `precisao` significant digits, then written with exactly
// `decimais` decimals and `separador` as the decimal separator:
// 1.6789 → "1.68", 0.00042 → "0.00", 123456.789 → "123456.80" (7, 2).
// A value with more than `precisao` integer digits is written as mantissa,
// "E", signed exponent ("1.234568E+10").
std::string FormatarFixo(double v, int precisao, int decimais, char separador = '.');

// v with `digitos` significant digits and no trailing zeros, as a coefficient
// is shown: 12.3456789 → "12.3457", 0.000123456789 → "0.000123457"; below
// 0.0001 or from 10^digitos up in scientific notation: 1.5e-7 → "1.5E-07",
// 1234567 → "1.23457E+06" (6 digits).
std::string FormatarSignificativos(double v, int digitos, char separador = '.');

} // namespace tarvo::fitting
