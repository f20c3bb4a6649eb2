#pragma once
// The pieces every data line of the program is made of: fields split at a separator, the C library's
// lenient number conversions, the strict one of the instance transform, numbers written in the classic
// format, and the substitutes that keep a separator out of a written field.
#include <string>
#include <string_view>
#include <vector>

using FieldList = std::vector<std::wstring>;

// The fields of one line split at `separator`: every separator ends a field, so two in a row enclose an
// empty field and a trailing one adds an empty last field; an empty line holds no field. `out` is
// replaced (its strings are reused).
void SplitFields(std::wstring_view line, wchar_t separator, FieldList& out);

// Appends to out the fields of text split at every character of separators, empty fields kept; an
// empty text appends nothing.
void SplitString(const std::wstring& text, const std::wstring& separators, std::vector<std::wstring>& out);

// _wtoi and atoi: leading blanks, an optional sign, then digits up to the first other character; 0
// without digits; INT_MAX or INT_MIN when out of range.
int WToI(std::wstring_view text);
int AToI(std::string_view text);

// _wtof with "." as decimal point in every locale: leading blanks, the longest number that follows
// (exponent, "inf" and "nan" included); 0 when there is none.
double WToFClassic(std::wstring_view text);

// boost::lexical_cast<double>: the whole field is one number ("." as decimal point, optional sign,
// "inf", "infinity" and "nan" in any case); anything else throws boost::bad_lexical_cast.
double StrictDouble(std::wstring_view text);

// Six significant digits, the shorter of fixed and exponent form, trailing zeros removed (printf's %g
// in the classic locale): 0.5, 100, 1234.57, 1e-07.
void AppendNumber(std::wstring& out, double value);
void AppendNumber(std::wstring& out, int value);

// What a field holds once written: a comma becomes U+FF0C and, in identifiers and list items
// (idOrItem), a semicolon U+FF1B, or "_" where the ANSI code page lacks them; TAB, CR and LF become a
// space. So a written line splits back into the fields it was made of, in a file (",") and in
// received text (TAB).
std::wstring FieldText(std::wstring_view text, bool idOrItem);
void AppendField(std::wstring& out, std::wstring_view text, bool idOrItem);
