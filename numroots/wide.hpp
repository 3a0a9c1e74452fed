// Quantities that may leave the range of doubles: a double with its binary exponent apart.
//
// The thresholds and scale factors of numroots are products and quotients of norms, and the
// gain is a product of pivots. Where their ordinary floating-point form stays in the normal
// range it is used as it is; only where it would overflow or underflow do the phases use the
// forms below, which carry the exponent apart and so neither overflow nor underflow.
#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <type_traits>

#include "numroots/reduction.hpp"

// True on the complex path.
template <class T>
inline constexpr bool kIsComplexPath = std::is_same_v<T, cplx>;

// x = m*2^e with m = 0 or 0.5 <= |m| < 1 (m carries an infinity or a NaN as it is, e = 0).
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
    return std::fabs(r) >= DBL_MIN;
}

// A product or quotient of non-negative quantities in both forms: the plain double, as the
// ordinary formula gives it, and the Wide. `plainHolds` stays true while every step of the
// plain form stayed in the normal range; comparisons then use the plain values, so that
// ordinary data give the ordinary formula's decisions bit for bit.
//
// The Wide is formed only once the plain form leaves the range: while it holds, the Wide
// equals wide(plain) (a product or quotient of normal doubles that stays normal is rounded
// alike with its exponent apart), so `exact` is left empty then and exactOf() reads the
// value off the plain one.
struct RangedValue {
    double plain = 0.0;
    Wide exact;  // set only where plainHolds is false
    bool plainHolds = true;
};

inline Wide exactOf(const RangedValue& a) { return a.plainHolds ? wide(a.plain) : a.exact; }

inline RangedValue ranged(double x) { return {x, Wide{}, true}; }
// A quantity known only with its exponent apart (a norm whose plain value overflowed).
inline RangedValue rangedWide(Wide x) { return {0.0, x, false}; }

inline RangedValue operator*(const RangedValue& a, const RangedValue& b) {
    const double p = a.plain * b.plain;
    if (a.plainHolds && b.plainHolds && inNormalRange(p, a.plain == 0.0 || b.plain == 0.0))
        return {p, Wide{}, true};
    return {p, exactOf(a) * exactOf(b), false};
}
inline RangedValue operator/(const RangedValue& a, const RangedValue& b) {
    const double q = a.plain / b.plain;
    if (a.plainHolds && b.plainHolds && inNormalRange(q, a.plain == 0.0)) return {q, Wide{}, true};
    return {q, exactOf(a) / exactOf(b), false};
}
// a > b; false when a NaN takes part.
inline bool greater(const RangedValue& a, const RangedValue& b) {
    if (a.plainHolds && b.plainHolds) return a.plain > b.plain;
    return greater(exactOf(a), exactOf(b));
}

// ---- entries scaled by powers of two ------------------------------------------------------

// The largest real or imaginary part of x in magnitude.
template <class T>
double largestPart(const T& x) {
    if constexpr (kIsComplexPath<T>)
        return std::max(std::fabs(x.real()), std::fabs(x.imag()));
    else
        return std::fabs(x);
}

// x := x*2^e, exactly unless the result leaves the range of doubles.
template <class T>
void scaleEntry(T& x, int e) {
    if constexpr (kIsComplexPath<T>)
        x = cplx(std::ldexp(x.real(), e), std::ldexp(x.imag(), e));
    else
        x = std::ldexp(x, e);
}

// Exponent of the largest part of x (0 for x = 0 and for a non-finite x).
template <class T>
int exponentOf(const T& x) {
    const double big = largestPart(x);
    if (big == 0.0 || !std::isfinite(big)) return 0;
    return std::ilogb(big);
}

// ---- the gain -----------------------------------------------------------------------------

// The gain as g*2^e, so that a product of many pivots neither overflows nor underflows on
// the way. g is the plain product, e = 0, for as long as that product stays in the normal
// range; only a product that would leave it is formed from the factors brought to exponent 0
// first (powers of two, exact), their exponents going into e.
struct WideGain {
    cplx g{1.0, 0.0};
    long e = 0;

    // g*x. Complex path: the plain complex product; real path: the real part times x, the
    // imaginary part left as it is.
    template <class T>
    static cplx product(const cplx& g, const T& x) {
        if constexpr (kIsComplexPath<T>) {
            const double re = g.real() * x.real() - g.imag() * x.imag();
            const double im = g.real() * x.imag() + g.imag() * x.real();
            return cplx(re, im);
        } else {
            return cplx(g.real() * x, g.imag());
        }
    }

    // gain := gain*x, the plain product where its largest part is finite and, unless a
    // factor is zero, normal; otherwise from both factors scaled to exponent 0.
    template <class T>
    void multiply(const T& x) {
        const cplx p = product(g, x);
        const double big = largestPart(p);
        if (std::isfinite(big) &&
            (big >= DBL_MIN || largestPart(g) == 0.0 || largestPart(x) == 0.0)) {
            g = p;
            return;
        }
        const int eg = exponentOf(g), ex = exponentOf(x);
        cplx gs = g;
        T xs = x;
        scaleEntry(gs, -eg);
        scaleEntry(xs, -ex);
        e += static_cast<long>(eg) + ex;
        g = product(gs, xs);
    }

    // g*2^e as a double, saturating to 0 or infinity beyond the range of doubles.
    cplx value() const {
        cplx v = g;
        scaleEntry(v, static_cast<int>(std::max(-4000L, std::min(4000L, e))));
        return v;
    }
};
