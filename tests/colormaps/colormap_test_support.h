// Helpers shared by the colour-map tests.
#pragma once

#include <array>
#include <ostream>
#include <stdexcept>
#include <string>

#include <opencv2/core/matx.hpp>

namespace cv {
// Colours print as (red, green, blue) in test failures.
inline void PrintTo(const Vec3b& colour, std::ostream* os) {
    *os << "(" << int(colour[0]) << ", " << int(colour[1]) << ", " << int(colour[2]) << ")";
}
}  // namespace cv

inline std::string ColourText(const cv::Vec3b& colour) {
    return "(" + std::to_string(colour[0]) + ", " + std::to_string(colour[1]) + ", " + std::to_string(colour[2]) + ")";
}

// One table of matplotlib's bytes, as the generator wrote it for the tests.
struct ReferenceTable {
    const char* name;
    const char* hex;  // 768 bytes as 1536 hexadecimal digits
};

inline const ReferenceTable REFERENCE_TABLES[] = {
#include "matplotlib_reference.inc"
};

// The forward byte table of a published map, by its matplotlib name.
inline std::array<cv::Vec3b, 256> ReferenceBytes(const std::string& name) {
    std::array<cv::Vec3b, 256> table{};
    for (const ReferenceTable& ref : REFERENCE_TABLES) {
        if (name != ref.name) continue;
        const std::string hex = ref.hex;
        for (int e = 0; e < 256; ++e)
            for (int c = 0; c < 3; ++c)
                table[e][c] = static_cast<unsigned char>(std::stoi(hex.substr(6 * e + 2 * c, 2), nullptr, 16));
        return table;
    }
    throw std::runtime_error("no reference table " + name);
}
