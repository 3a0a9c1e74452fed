// Draws small integers, choices and doubles from a fuzz input, front to back. An exhausted
// input reads as zero bytes, so every input decodes to some call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>

namespace fuzz {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }

    bool flag() { return (byte() & 1) != 0; }

    // An integer in lo..hi (hi - lo < 256 draws one byte, otherwise four).
    int range(int lo, int hi) {
        const std::uint64_t span =
            static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
        std::uint64_t raw = byte();
        if (span > 256)
            raw = raw | (std::uint64_t(byte()) << 8) | (std::uint64_t(byte()) << 16) |
                  (std::uint64_t(byte()) << 24);
        return static_cast<int>(lo + static_cast<std::int64_t>(raw % span));
    }

    // True with probability about num/256.
    bool chance(int num) { return byte() < num; }

    // One of the listed values.
    template <class T>
    T pick(std::initializer_list<T> values) {
        const int k = range(0, static_cast<int>(values.size()) - 1);
        return values.begin()[k];
    }

    // Eight raw bytes as a double: every bit pattern, NaN payloads included.
    double rawDouble() {
        std::uint64_t bits = 0;
        for (int k = 0; k < 8; ++k) bits |= std::uint64_t(byte()) << (8 * k);
        double x;
        std::memcpy(&x, &bits, sizeof x);
        return x;
    }

    // A double from a palette of values that stress the arithmetic, or a plain small value.
    double value() {
        const std::uint8_t kind = byte();
        if (kind < 96) return static_cast<double>(static_cast<int>(byte() % 9) - 4);  // -4..4
        if (kind < 160) return (static_cast<int>(byte()) - 128) / 16.0 + byte() / 4096.0;
        if (kind < 176) return rawDouble();
        constexpr double inf = std::numeric_limits<double>::infinity();
        constexpr double nan = std::numeric_limits<double>::quiet_NaN();
        return pick<double>({0.0,
                             -0.0,
                             1.0,
                             -1.0,
                             0.5,
                             1e-16,
                             -1e-16,
                             1e-300,
                             -1e-300,
                             1e300,
                             -1e300,
                             4.9406564584124654e-324,
                             -4.9406564584124654e-324,
                             2.2250738585072014e-308,
                             1.7976931348623157e308,
                             -1.7976931348623157e308,
                             1e150,
                             1e-150,
                             inf,
                             -inf,
                             nan,
                             1e8,
                             3.0});
    }

    // A finite value: value() with the non-finite draws folded onto large finite ones.
    double finiteValue() {
        const double x = value();
        if (x != x) return 1e300;
        if (x == std::numeric_limits<double>::infinity()) return 1.7976931348623157e308;
        if (x == -std::numeric_limits<double>::infinity()) return -1.7976931348623157e308;
        return x;
    }

    std::size_t consumed() const { return pos_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace fuzz
