// Conversions between the colour notations of the colour picker: red, green and blue (0..255),
// cyan, magenta, yellow and black (0..100 per cent), hue, saturation and value or lightness (hue
// in degrees, the others 0..100) and six hexadecimal digits. Single-precision arithmetic, and
// every rounding is trunc(x + 0.5) on a non-negative number.
//
// Inputs out of their range are clamped (a hue is taken modulo 360), so every output is in range.
// Hues come out in 0..359. Pure functions: no state, any thread.
#pragma once

#include <wx/string.h>

namespace colour {

float Max3(float a, float b, float c);
float Min3(float a, float b, float c);

void RGBToCMYK(int r, int g, int b, int* c, int* m, int* y, int* k);
void CMYKToRGB(int c, int m, int y, int k, int* r, int* g, int* b);
void RGBToHSV(int r, int g, int b, int* h, int* s, int* v);
void HSVToRGB(int h, int s, int v, int* r, int* g, int* b);
void RGBToHSL(int r, int g, int b, int* h, int* s, int* l);
void HSLToRGB(int h, int s, int l, int* r, int* g, int* b);

// Six lower-case hexadecimal digits, two per channel: red, green, blue.
wxString RGBToHex(int r, int g, int b);
// Exactly six hexadecimal digits (either case) give true and the three channels; any other text
// gives false and leaves r, g and b untouched.
bool HexToRGB(const wxString& text, int* r, int* g, int* b);

}  // namespace colour
