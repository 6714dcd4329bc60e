/*
 * Converts colours between integer notations by way of fractions in 0..1. Conversions from red,
 * green and blue begin in Start, which finds the largest and smallest channel and their distance;
 * Hue derives the angle from these. The way back from a hue picks one of six 60-degree bands and
 * adds an offset for the lightness or value. Results are rounded to whole numbers, so a round trip
 * can change a colour, and a caller that wants to keep the user's numbers has to hold on to them.
 */
#include "controls/colour_conversions.h"

#include <cmath>

namespace colour {

namespace {

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// trunc(x + 0.5) for x >= 0 (every caller passes a non-negative value).
int Round(float x) { return static_cast<int>(x + 0.5f); }

// The remainder keeps the sign of h in C++, so -30 stays -30 and becomes 330. 360 becomes 0, which
// is why callers that keep 360 test for it first.
int WrapHue(int h) {
    h %= 360;
    return h < 0 ? h + 360 : h;
}

// Channels as fractions in 0..1; d is max - min and is 0 for a grey.
struct Channels {
    float r, g, b, max, min, d;
};

Channels Start(int r, int g, int b) {
    Channels c;
    c.r = static_cast<float>(Clamp(r, 0, 255)) / 255.0f;
    c.g = static_cast<float>(Clamp(g, 0, 255)) / 255.0f;
    c.b = static_cast<float>(Clamp(b, 0, 255)) / 255.0f;
    c.max = Max3(c.r, c.g, c.b);
    c.min = Min3(c.r, c.g, c.b);
    c.d = c.max - c.min;
    return c;
}

// The hue in degrees: a negative angle is brought into 0..360 before it is rounded, so that
// magenta is 300 and a hue just below red is 359, and a rounding up to 360 is red again.
int Hue(const Channels& c) {
    // A grey has no hue and would divide by zero. The exact comparison works because max and min
    // are copies of the channels.
    if (c.d == 0.0f) return 0;
    float h;
    if (c.max == c.r)
        h = (c.g - c.b) / c.d * 60.0f;
    else if (c.max == c.g)
        h = ((c.b - c.r) / c.d + 2.0f) * 60.0f;
    else
        h = ((c.r - c.g) / c.d + 4.0f) * 60.0f;
    // Only the red branch can be negative. For 255, 0, 1 it gives about -0.24, then 359.76, which
    // rounds to 360 and is returned as 0.
    if (h < 0.0f) h += 360.0f;
    int rounded = Round(h);
    return rounded >= 360 ? rounded - 360 : rounded;
}

// The six hue bands with inclusive upper bounds.
void Band(int h, float c, float x, float* r1, float* g1, float* b1) {
    // On a border both bands agree, so the inclusive bounds are harmless: at 60 x equals c, and at
    // 120 x is 0.
    if (h <= 60) {
        *r1 = c, *g1 = x, *b1 = 0;
    } else if (h <= 120) {
        *r1 = x, *g1 = c, *b1 = 0;
    } else if (h <= 180) {
        *r1 = 0, *g1 = c, *b1 = x;
    } else if (h <= 240) {
        *r1 = 0, *g1 = x, *b1 = c;
    } else if (h <= 300) {
        *r1 = x, *g1 = 0, *b1 = c;
    } else {
        *r1 = c, *g1 = 0, *b1 = x;
    }
}

int Byte(float unit) { return Clamp(Round(unit * 255.0f), 0, 255); }

}  // namespace

float Max3(float a, float b, float c) {
    float m = a > b ? a : b;
    return m > c ? m : c;
}

float Min3(float a, float b, float c) {
    float m = a < b ? a : b;
    return m < c ? m : c;
}

// Black comes from the largest channel and the inks are relative to it, so at least one ink is 0:
// 200, 100, 50 gives 0, 50, 75 and black 22. Pure black is handled first, as it would divide by
// zero.
void RGBToCMYK(int r, int g, int b, int* c, int* m, int* y, int* k) {
    Channels ch = Start(r, g, b);
    if (ch.max == 0.0f) {
        *c = *m = *y = 0;
        *k = 100;
        return;
    }
    *c = Round((ch.max - ch.r) / ch.max * 100.0f);
    *m = Round((ch.max - ch.g) / ch.max * 100.0f);
    *y = Round((ch.max - ch.b) / ch.max * 100.0f);
    *k = Round((1.0f - ch.max) * 100.0f);
}

// The result of 0, 50, 75, 22 is 199, 99, 50, one off the 200, 100, 50 it can come from.
void CMYKToRGB(int c, int m, int y, int k, int* r, int* g, int* b) {
    float f = 1.0f - static_cast<float>(Clamp(k, 0, 100)) / 100.0f;
    *r = Byte((1.0f - static_cast<float>(Clamp(c, 0, 100)) / 100.0f) * f);
    *g = Byte((1.0f - static_cast<float>(Clamp(m, 0, 100)) / 100.0f) * f);
    *b = Byte((1.0f - static_cast<float>(Clamp(y, 0, 100)) / 100.0f) * f);
}

// d is 0 for black too, so the test also prevents a division by a zero maximum. Very dark colours
// lose their value: 1, 1, 1 gives 0.
void RGBToHSV(int r, int g, int b, int* h, int* s, int* v) {
    Channels ch = Start(r, g, b);
    *h = Hue(ch);
    *s = ch.d == 0.0f ? 0 : Round(ch.d / ch.max * 100.0f);
    *v = Round(ch.max * 100.0f);
}

void HSVToRGB(int h, int s, int v, int* r, int* g, int* b) {
    // 360 is red like 0 and stays in the last band, as the hue row and the wheel give it.
    h = h == 360 ? 360 : WrapHue(h);
    float V = static_cast<float>(Clamp(v, 0, 100)) / 100.0f;
    float C = static_cast<float>(Clamp(s, 0, 100)) / 100.0f * V;
    // p runs from 0 to 2 over each pair of bands, so X climbs to C and falls back. Hue 30 at full
    // saturation and value has p = 0.5 and X = 0.5, giving 255, 128, 0.
    float p = std::fmod(static_cast<float>(h) / 60.0f, 2.0f);
    float X = (1.0f - std::fabs(p - 1.0f)) * C;
    float m = V - C;
    float r1, g1, b1;
    Band(h, C, X, &r1, &g1, &b1);
    *r = Byte(m + r1);
    *g = Byte(m + g1);
    *b = Byte(m + b1);
}

void RGBToHSL(int r, int g, int b, int* h, int* s, int* l) {
    Channels ch = Start(r, g, b);
    *h = Hue(ch);
    // Twice the lightness. The divisor below reaches 0 only at 0 or 2, black or white, where d is
    // 0 and the division is skipped.
    float l2 = ch.max + ch.min;
    *s = ch.d == 0.0f ? 0 : Clamp(Round(ch.d / (1.0f - std::fabs(l2 - 1.0f)) * 100.0f), 0, 100);
    *l = Round(l2 * 0.5f * 100.0f);
}

void HSLToRGB(int h, int s, int l, int* r, int* g, int* b) {
    h = h == 360 ? 360 : WrapHue(h);
    float L = static_cast<float>(Clamp(l, 0, 100)) / 100.0f;
    // The spread is widest at half lightness and 0 at both ends. Hue 0, saturation 100, lightness
    // 25 gives C = 0.5 and m = 0, so 128, 0, 0.
    float C = (1.0f - std::fabs(L * 2.0f - 1.0f)) * (static_cast<float>(Clamp(s, 0, 100)) / 100.0f);
    float m = L - C * 0.5f;
    float p = std::fmod(static_cast<float>(h) / 60.0f, 2.0f);
    float X = (1.0f - std::fabs(p - 1.0f)) * C;
    float r1, g1, b1;
    Band(h, C, X, &r1, &g1, &b1);
    *r = Byte(r1 + m);
    *g = Byte(g1 + m);
    *b = Byte(b1 + m);
}

wxString RGBToHex(int r, int g, int b) {
    return wxString::Format("%02x%02x%02x", Clamp(r, 0, 255), Clamp(g, 0, 255), Clamp(b, 0, 255));
}

bool HexToRGB(const wxString& text, int* r, int* g, int* b) {
    if (text.length() != 6) return false;
    // Digits are gathered here first, so a bad last character cannot leave a half-written colour.
    int values[3] = {0, 0, 0};
    for (size_t i = 0; i < 6; ++i) {
        wxUniChar ch = text[i];
        int digit;
        if (ch >= '0' && ch <= '9')
            digit = static_cast<int>(ch.GetValue() - '0');
        else if (ch >= 'a' && ch <= 'f')
            digit = static_cast<int>(ch.GetValue() - 'a') + 10;
        else if (ch >= 'A' && ch <= 'F')
            digit = static_cast<int>(ch.GetValue() - 'A') + 10;
        else
            return false;
        // Two digits feed each channel: "ff" gives 15 and then 15 * 16 + 15 = 255.
        values[i / 2] = values[i / 2] * 16 + digit;
    }
    *r = values[0];
    *g = values[1];
    *b = values[2];
    return true;
}

}  // namespace colour
