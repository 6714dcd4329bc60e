#include "controls/slider.h"
#include "controls/static_text.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(SliderGeometry, ThumbPosition) {
    struct Case {
        int value, min, max, width, expected;
    } cases[] = {
        {0, 0, 100, 219, 9},    {100, 0, 100, 219, 209}, {50, 0, 100, 219, 109},
        {1, 1, 1, 200, 9},      // empty range: no division by zero, thumb at the start
        {-5, -10, 0, 29, 14},   {INT_MAX, INT_MIN, INT_MAX, 119, 109},
        {INT_MIN, INT_MIN, INT_MAX, 119, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, MySlider::ThumbX(c.value, c.min, c.max, c.width))
            << c.value << " in " << c.min << ".." << c.max << " w " << c.width;
}

TEST(SliderGeometry, PointerToValueStaysInRange) {
    struct Case {
        int x, min, max, width, expected;
    } cases[] = {
        {9, 0, 100, 218, 0},      {209, 0, 100, 218, 100},   {109, 0, 100, 218, 50},
        {-50, 0, 100, 218, 0},    {5000, 0, 100, 218, 100},  {10, 0, 100, 218, 1},  // 0.5 rounds up
        {9, 5, 10, 218, 5},       {100, 7, 7, 218, 7},
        // Too narrow for a track: the minimum, never 0 outside the range.
        {5, 1, 10, 18, 1},        {5, -20, -10, 10, -20},    {5, 3, 9, 0, 3},
        {209, INT_MIN, INT_MAX, 218, INT_MAX}, {9, INT_MIN, INT_MAX, 218, INT_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, MySlider::ValueFromPosition(c.x, c.min, c.max, c.width))
            << "x " << c.x << " in " << c.min << ".." << c.max << " w " << c.width;
}

TEST(SliderGeometry, ValueTextPlacement) {
    EXPECT_EQ(80, MySlider::ValueTextX(0, 200, 40, 50));   // centred: the difference, halved
    EXPECT_EQ(150, MySlider::ValueTextX(1, 200, 40, 50));  // right-aligned, 10 from the edge
    EXPECT_EQ(30, MySlider::ValueTextX(2, 200, 40, 50));   // centred over the thumb
    EXPECT_EQ(30, MySlider::ValueTextX(2, 200, 41, 50));  // 41 / 2 truncates to 20
    // Over the thumb at either end of the track the text stays inside the slider.
    EXPECT_EQ(0, MySlider::ValueTextX(2, 200, 30, 9));     // the first value
    EXPECT_EQ(170, MySlider::ValueTextX(2, 200, 30, 191));  // the last value: 176 would pass the edge
    EXPECT_EQ(0, MySlider::ValueTextX(2, 20, 30, 11));     // wider than the slider: from its left edge
}

TEST(SliderGeometry, FineDragIsHalfAUnitPerPixel) {
    struct Case {
        int x, anchorX, anchorValue, min, max, expected;
    } cases[] = {
        {100, 100, 50, 0, 100, 50}, {102, 100, 50, 0, 100, 51}, {103, 100, 50, 0, 100, 51},
        {98, 100, 50, 0, 100, 49},  {99, 100, 50, 0, 100, 49},  // trunc(49.5) = 49
        {500, 100, 50, 0, 100, 100}, {-500, 100, 50, 0, 100, 0},
        {INT_MAX, 0, INT_MAX - 1, 0, INT_MAX, INT_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, MySlider::FineDragValue(c.x, c.anchorX, c.anchorValue, c.min, c.max)) << c.x;
}

TEST(StaticTextShortening, Table) {
    // Every character 10 pixels wide.
    auto measure = [](const wxString& s) { return static_cast<int>(s.length()) * 10; };
    struct Case {
        const char* text;
        int maxWidth;
        const char* shown;
    } cases[] = {
        {"fits", 40, "fits"},
        {"exactly", 70, "exactly"},
        {"fifteen chars!!", 100, "fifteen..."},  // 10 fit, three more dropped
        {"abcde", 20, "ab..."},                  // two left: kept, "..." appended
        {"abcde", 30, "..."},                    // three left: all three dropped
        {"", 100, ""},
        {"abc", 5, "..."},                       // not even one character fits
        {"abc", -5, "..."},                      // a negative width ends too
    };
    for (const Case& c : cases)
        EXPECT_EQ(wxString(c.shown), MyStaticText::Shorten(c.text, c.maxWidth, measure)) << c.text;
}

}  // namespace
