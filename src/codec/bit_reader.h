// Reads the bits of an H.264 NAL unit's payload, leaving out its emulation prevention bytes
// (00 00 03 -> 00 00).
#pragma once

#include <stdint.h>

class BitReader {
public:
    BitReader(const uint8_t* data, uint32_t size) : data_(data), size_(size) {}
    // One bit; -1 past the end.
    int bit()
    {
        if (bit_ == 0) {
            if (pos_ >= size_)
                return -1;
            if (zeros_ >= 2 && data_[pos_] == 3) {
                zeros_ = 0;
                if (++pos_ >= size_)
                    return -1;
            }
            zeros_ = data_[pos_] == 0 ? zeros_ + 1 : 0;
            byte_ = data_[pos_++];
            bit_ = 8;
        }
        bit_ -= 1;
        return (byte_ >> bit_) & 1;
    }
    // n bits (at most 32) as an unsigned number; false past the end.
    bool u(int n, uint32_t* value)
    {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) {
            const int b = bit();
            if (b < 0)
                return false;
            v = (v << 1) | static_cast<uint32_t>(b);
        }
        *value = v;
        return true;
    }
    bool flag(bool* value)
    {
        const int b = bit();
        if (b < 0)
            return false;
        *value = b == 1;
        return true;
    }
    // An unsigned Exp-Golomb value; false when it does not parse (more than 31 leading zeros).
    bool ue(uint32_t* value)
    {
        int zeros = 0;
        for (;;) {
            const int b = bit();
            if (b < 0)
                return false;
            if (b == 1)
                break;
            if (++zeros > 31)
                return false;
        }
        uint64_t v = 0;
        for (int i = 0; i < zeros; ++i) {
            const int b = bit();
            if (b < 0)
                return false;
            v = (v << 1) | static_cast<uint64_t>(b);
        }
        v += (uint64_t(1) << zeros) - 1;
        if (v > UINT32_MAX)
            return false;
        *value = static_cast<uint32_t>(v);
        return true;
    }
    // An unsigned Exp-Golomb value at most `max`.
    bool ue(uint32_t* value, uint32_t max) { return ue(value) && *value <= max; }
    // A signed Exp-Golomb value.
    bool se(int32_t* value)
    {
        uint32_t k = 0;
        if (!ue(&k) || k > 0xFFFFFFFEu)
            return false;
        *value = (k & 1) ? static_cast<int32_t>((k + 1) / 2) : -static_cast<int32_t>(k / 2);
        return true;
    }
    // A signed Exp-Golomb value within [lo, hi].
    bool se(int32_t* value, int32_t lo, int32_t hi) { return se(value) && *value >= lo && *value <= hi; }

private:
    const uint8_t* data_;
    uint32_t size_;
    uint32_t pos_ = 0;
    int bit_ = 0;
    int zeros_ = 0;
    uint8_t byte_ = 0;
};
