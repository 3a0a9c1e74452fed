// Entries and blocks of the window, on both paths: magnitudes, zero and finiteness tests, the
// largest and smallest entries, and exact scaling by powers of two.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "host/utility.hpp"
#include "numroots/wide.hpp"

// Magnitude of an entry: fabs on the real path, utPythag(re, im) on the complex path.
template <class T>
double magnitude(const T& x) {
    if constexpr (kIsComplexPath<T>)
        return utPythag(x.real(), x.imag());
    else
        return std::fabs(x);
}

// x == 0: compared with 0.0, in both parts on the complex path (a NaN is nonzero).
template <class T>
bool isZeroEntry(const T& x) {
    if constexpr (kIsComplexPath<T>)
        return x.real() == 0.0 && x.imag() == 0.0;
    else
        return x == 0.0;
}

// Every entry of the m x n block at a (leading dimension lda) is finite, in both parts on the
// complex path.
// A column at a time: x*0 is zero for a finite x and NaN otherwise, so the column's products
// with zero summed are NaN exactly when the column holds an entry that is not finite.
template <class T>
bool isFiniteBlock(int m, int n, const T* a, int lda) {
    for (int j = 0; j < n; ++j) {
        const T* col = a + static_cast<std::ptrdiff_t>(j) * lda;
        double sum = 0.0;
        for (int i = 0; i < m; ++i) {
            if constexpr (kIsComplexPath<T>)
                sum += col[i].real() * 0.0 + col[i].imag() * 0.0;
            else
                sum += col[i] * 0.0;
        }
        if (sum != sum) return false;
    }
    return true;
}

// Smallest nonzero magnitude among n entries from x with increment inc (0 when all are zero).
template <class T>
double smallestNonzero(int n, const T* x, int inc) {
    double small = 0.0;
    for (int i = 0; i < n; ++i) {
        const double a = magnitude(x[static_cast<std::ptrdiff_t>(i) * inc]);
        if (a != 0.0 && (small == 0.0 || a < small)) small = a;
    }
    return small;
}

// x := x*2^e for n entries from x with increment inc.
template <class T>
void scaleVectorByPow2(int n, T* x, std::ptrdiff_t inc, int e) {
    if (e == 0) return;
    for (int i = 0; i < n; ++i) scaleEntry(x[i * inc], e);
}

// The m x n block at a (leading dimension lda) := block*2^e, column by column.
template <class T>
void scaleBlockByPow2(int m, int n, T* a, int lda, int e) {
    for (int j = 0; j < n; ++j)
        scaleVectorByPow2(m, a + static_cast<std::ptrdiff_t>(j) * lda, 1, e);
}

// max|a_ij| over the m x n block at a (leading dimension lda), NaN where an entry's magnitude
// is NaN, 0 for an empty block: the value of xLANGE("M") (the same magnitudes, the same test),
// without its per-entry NaN test call.
template <class T>
double maxMagnitudeOfAll(int m, int n, const T* a, int lda) {
    double value = 0.0;
    for (int j = 0; j < n; ++j) {
        const T* col = a + static_cast<std::ptrdiff_t>(j) * lda;
        for (int i = 0; i < m; ++i) {
            const double t = std::abs(col[i]);
            if (value < t || std::isnan(t)) value = t;
        }
    }
    return value;
}

// re^2 + im^2 of a complex entry, rounded (within 3 units of rounding of |x|^2 where no square
// leaves the normal range).
inline double squaredModulus(const cplx& x) { return x.real() * x.real() + x.imag() * x.imag(); }

// Blocks of fewer entries take the modulus of every entry: two passes cost more there.
inline constexpr int kModulusScanMinEntries = 16;

template <class T>
double maxMagnitude(int m, int n, const T* a, int lda) {
    if constexpr (kIsComplexPath<T>) {
        if (static_cast<long long>(m) * n < kModulusScanMinEntries)
            return maxMagnitudeOfAll(m, n, a, lda);
        // The complex modulus (hypot) only for the entries whose rounded squared modulus lies
        // within 2^-40 of the largest: every other entry is smaller by far more than the
        // rounding of either, so the largest modulus is the same value bit for bit. Where the
        // squares may leave the normal range or a NaN takes part, every modulus as above.
        double big = 0.0;
        bool nan = false;
        for (int j = 0; j < n; ++j) {
            const T* col = a + static_cast<std::ptrdiff_t>(j) * lda;
            for (int i = 0; i < m; ++i) {
                const double s = squaredModulus(col[i]);
                if (s > big) big = s;
                nan |= s != s;
            }
        }
        if (nan || !(big >= 0x1p-900 && big <= 0x1p900)) return maxMagnitudeOfAll(m, n, a, lda);
        const double near = big * (1.0 - 0x1p-40);
        double value = 0.0;
        for (int j = 0; j < n; ++j) {
            const T* col = a + static_cast<std::ptrdiff_t>(j) * lda;
            for (int i = 0; i < m; ++i)
                if (squaredModulus(col[i]) >= near) value = std::max(value, std::abs(col[i]));
        }
        return value;
    } else {
        return maxMagnitudeOfAll(m, n, a, lda);
    }
}

// The largest real or imaginary part in magnitude over the m x n block at a (leading
// dimension lda).
template <class T>
double largestPartOfBlock(int m, int n, const T* a, int lda) {
    double big = 0.0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i)
            big = std::max(big, largestPart(a[i + static_cast<std::ptrdiff_t>(j) * lda]));
    return big;
}

// Binary exponent of the largest entry of the m x n block at a (leading dimension lda), whose
// max-abs norm is norm: ilogb(norm) where that is finite; where the magnitude of a complex
// entry overflowed although its parts are finite, that of the largest part, plus 1. 0 for a
// zero block.
template <class T>
int blockExponent(double norm, int m, int n, const T* a, int lda) {
    if (norm == 0.0) return 0;
    if (std::isfinite(norm)) return std::ilogb(norm);
    const double big = largestPartOfBlock(m, n, a, lda);
    return big > 0.0 && std::isfinite(big) ? std::ilogb(big) + 1 : 0;
}

// The max-abs norm `norm` of the m x n block at a (leading dimension lda) as a Wide: where the
// magnitude of a complex entry overflowed although its parts are finite, taken from the
// halved entries.
template <class T>
Wide wideNorm(double norm, int m, int n, const T* a, int lda) {
    if (std::isfinite(norm) || std::isnan(norm)) return wide(norm);
    double half = 0.0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i) {
            const T& x = a[i + static_cast<std::ptrdiff_t>(j) * lda];
            if constexpr (kIsComplexPath<T>)
                half = std::max(half, utPythag(0.5 * x.real(), 0.5 * x.imag()));
            else
                half = std::max(half, 0.5 * std::fabs(x));
        }
    Wide r = wide(half);
    r.e += 1;
    return r;
}

// The norm as a RangedValue: plain where it is finite, with the exponent apart otherwise.
template <class T>
RangedValue rangedNorm(double norm, int m, int n, const T* a, int lda) {
    if (std::isfinite(norm)) return ranged(norm);
    return rangedWide(wideNorm(norm, m, n, a, lda));
}
