// Pieces shared by the two computing phases of numroots.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <type_traits>

#include "host/utility.hpp"
#include "numroots/reduction.hpp"

// True on the complex path.
template <class T>
inline constexpr bool kIsComplexPath = std::is_same_v<T, cplx>;

// Magnitude of an entry: fabs on the real path, utPythag(re, im) on the complex path.
template <class T>
double magnitude(const T& x) {
    if constexpr (kIsComplexPath<T>)
        return utPythag(x.real(), x.imag());
    else
        return std::fabs(x);
}

// Every entry of the m x n block at a (leading dimension lda) is finite, in both parts on the
// complex path.
template <class T>
bool isFiniteBlock(int m, int n, const T* a, int lda) {
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i) {
            const T& x = a[i + static_cast<std::ptrdiff_t>(j) * lda];
            if constexpr (kIsComplexPath<T>) {
                if (!std::isfinite(x.real()) || !std::isfinite(x.imag())) return false;
            } else {
                if (!std::isfinite(x)) return false;
            }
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

// x := x*2^e, exactly unless the result leaves the range of doubles.
template <class T>
void scaleEntry(T& x, int e) {
    if constexpr (kIsComplexPath<T>)
        x = cplx(std::ldexp(x.real(), e), std::ldexp(x.imag(), e));
    else
        x = std::ldexp(x, e);
}

// x := x*2^e for n entries from x with increment inc.
template <class T>
void scaleVectorByPow2(int n, T* x, std::ptrdiff_t inc, int e) {
    if (e == 0) return;
    for (int i = 0; i < n; ++i) scaleEntry(x[i * inc], e);
}

// The largest real or imaginary part of x in magnitude.
template <class T>
double largestPart(const T& x) {
    if constexpr (kIsComplexPath<T>)
        return std::max(std::fabs(x.real()), std::fabs(x.imag()));
    else
        return std::fabs(x);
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

// The m x n block at a (leading dimension lda) := block*2^e, column by column.
template <class T>
void scaleBlockByPow2(int m, int n, T* a, int lda, int e) {
    for (int j = 0; j < n; ++j)
        scaleVectorByPow2(m, a + static_cast<std::ptrdiff_t>(j) * lda, 1, e);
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

// ---- products and comparisons beyond the range of doubles ------------------------------
//
// The thresholds and the scale factor are products and quotients of norms. Where their
// ordinary floating-point form stays in the normal range it is used as it is; only where it
// would overflow or underflow do the phases fall back on the forms below, which carry the
// binary exponent apart: x = m*2^e with m = 0 or 0.5 <= |m| < 1.
struct Wide {
    double m = 0.0;
    long e = 0;
};

inline Wide wide(double x) {
    int e = 0;
    const double m = std::frexp(x, &e);
    return {m, std::isfinite(x) ? e : 0};
}
inline Wide operator*(Wide a, Wide b) {
    Wide r = wide(a.m * b.m);
    r.e += a.e + b.e;
    return r;
}
inline Wide operator/(Wide a, Wide b) {
    Wide r = wide(a.m / b.m);
    r.e += a.e - b.e;
    return r;
}
// a + b for a, b >= 0.
inline Wide operator+(Wide a, Wide b) {
    if (a.m == 0.0) return b;
    if (b.m == 0.0) return a;
    const long e = std::max(a.e, b.e);
    // the smaller term may vanish: it lies below the larger one's rounding
    const auto shifted = [e](Wide x) {
        return e - x.e > 1100 ? 0.0 : std::ldexp(x.m, static_cast<int>(x.e - e));
    };
    Wide r = wide(shifted(a) + shifted(b));
    r.e += e;
    return r;
}
// a > b for a, b >= 0; false when a NaN takes part.
inline bool greater(Wide a, Wide b) {
    if (std::isnan(a.m) || std::isnan(b.m)) return false;
    if (std::isinf(a.m) || std::isinf(b.m) || a.m == 0.0 || b.m == 0.0) return a.m > b.m;
    return a.e != b.e ? a.e > b.e : a.m > b.m;
}
// log2(x) for x > 0.
inline double log2Of(Wide x) { return static_cast<double>(x.e) + std::log2(x.m); }

// True when r = x op y (x, y >= 0 or NaN) came out without overflow or underflow: finite,
// and zero only with a zero factor (zeroFactor), otherwise at least the smallest normal.
inline bool inNormalRange(double r, bool zeroFactor) {
    if (std::isnan(r)) return true;  // a NaN decides by itself (ordered tests fail)
    if (!std::isfinite(r)) return false;
    if (r == 0.0) return zeroFactor;
    return std::fabs(r) >= std::numeric_limits<double>::min();
}

// The max-abs norm norm of the m x n block at a (leading dimension lda) as a Wide: where the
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
