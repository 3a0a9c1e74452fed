// Scaling the border of a system with a significant feedthrough: d and b, then d and c, are
// multiplied by one factor s, so that b*c + d comes to the size of A squared and the zero
// problem sees border and state matrix on one scale. P(s) grows by s^2, the gain shrinks by it.
#include <cfloat>
#include <cmath>

#include "lapack/lapack.hpp"
#include "numroots/blocks.hpp"
#include "numroots/phase_one.hpp"

namespace {

// The scaled border is kept within 2^-kBorderExp ... 2^kBorderExp when the ordinary scale
// factor would push it out of the normal range. The 2^4 left below the largest double keep
// the norms of complex entries finite; the zero problem scales b and A further down itself
// where its sums could overflow, without changing d against c, on which the generalized
// problem's accuracy depends.
constexpr int kBorderExp = 1020;

// The ordinary factor s = normA/sqrt(normB*normC + |d|) where it, its square and the scaled
// border all stay in the normal range; 0 where they do not.
template <class T>
double ordinaryScale(const Window<T>& w, const FirstNorms& norms, double absD) {
    const double nb = norms.normB, nc = norms.normC;
    const double bc = nb * nc;
    const double inner = bc + absD;
    const double scale = norms.normA / std::sqrt(inner);
    const double scale2 = scale * scale;
    const bool holds = inNormalRange(bc, nb == 0.0 || nc == 0.0) && std::isfinite(inner) &&
                       std::isfinite(scale) && scale >= DBL_MIN && std::isfinite(scale2) &&
                       scale2 >= DBL_MIN && inNormalRange(absD * scale2, absD == 0.0) &&
                       inNormalRange(nb * scale, nb == 0.0) &&
                       inNormalRange(nc * scale, nc == 0.0) &&
                       inNormalRange(smallestNonzero(w.h, w.b(), 1) * scale, nb == 0.0) &&
                       inNormalRange(smallestNonzero(w.h, w.c(), w.ld) * scale, nc == 0.0);
    return holds ? scale : 0.0;
}

// Binary exponent of the smallest nonzero magnitude among n entries from x (increment inc);
// a complex magnitude beyond the largest double lies below 2^1025. 0 when all are zero.
template <class T>
int smallestExponent(int n, const T* x, int inc, bool* none) {
    const double small = smallestNonzero(n, x, inc);
    *none = small == 0.0;
    if (*none) return 0;
    return std::isfinite(small) ? std::ilogb(small) : 1024;
}

// The power of two 2^k that stands in for s, and the bounds lo <= k <= hi that keep the
// scaled border within 2^-kBorderExp ... 2^kBorderExp (|d|*2^2k included).
struct BorderExponent {
    double k = 0.0, lo = 0.0, hi = 0.0;
};

template <class T>
BorderExponent borderExponent(const Window<T>& w, double normA, double normB, double normC,
                              double absD) {
    const Wide nbb = wideNorm(normB, w.h, 1, w.b(), w.ld);
    const Wide ncb = wideNorm(normC, 1, w.h, w.c(), w.ld);
    const Wide wd = wideNorm(absD, 1, 1, w.d(), 1);
    BorderExponent r;
    // k near log2(normA) - log2(normB*normC + |d|)/2. An infinite max|A| (a complex entry
    // whose magnitude overflows) or a border measured as zero: a finite k beyond every bound,
    // which the bounds then take back.
    r.k = std::nearbyint(log2Of(wide(normA)) - 0.5 * log2Of(nbb * ncb + wd));
    if (!std::isfinite(r.k)) r.k = std::isnan(r.k) ? 0.0 : (r.k > 0.0 ? 4096.0 : -4096.0);
    const int ed = static_cast<int>(wd.e) - 1;  // ilogb(|d|)
    r.hi = (kBorderExp - ed) / 2.0;             // |d|*2^2k <= 2^kBorderExp
    r.lo = (-kBorderExp - ed) / 2.0;            // and >= 2^-kBorderExp
    const auto bound = [&r](int e) {            // 2^e*2^k within the border's range
        r.hi = std::min(r.hi, static_cast<double>(kBorderExp - e));
        r.lo = std::max(r.lo, static_cast<double>(DBL_MIN_EXP - e));
    };
    if (nbb.m != 0.0) bound(static_cast<int>(nbb.e) - 1);
    if (ncb.m != 0.0) bound(static_cast<int>(ncb.e) - 1);
    bool none = false;
    const int eMinB = smallestExponent(w.h, w.b(), 1, &none);
    if (!none) bound(eMinB);
    const int eMinC = smallestExponent(w.h, w.c(), w.ld, &none);
    if (!none) bound(eMinC);
    r.hi = std::floor(r.hi);
    r.lo = std::ceil(r.lo);
    return r;
}

// The e of b := b*2^e, c := c*2^-e (which leaves P(s) as it is) nearest 0 that lets the border
// exponent k keep its value, or, where no e does, the e that brings max|b| and max|c| within
// a factor 2 of each other.
template <class T>
int borderBalance(const Window<T>& w, double normB, double normC, int k) {
    const int ebMax = blockExponent(normB, w.h, 1, w.b(), w.ld);
    const int ecMax = blockExponent(normC, 1, w.h, w.c(), w.ld);
    bool none = false;
    const int ebMin = smallestExponent(w.h, w.b(), 1, &none);
    const int ecMin = smallestExponent(w.h, w.c(), w.ld, &none);
    const int eLo = std::max(DBL_MIN_EXP - ebMin - k, ecMax + k - kBorderExp);
    const int eHi = std::min(kBorderExp - ebMax - k, ecMin + k - DBL_MIN_EXP);
    if (eLo <= eHi) return std::max(eLo, std::min(eHi, 0));
    return static_cast<int>(std::floor((ecMax - ebMax) / 2.0));
}

}  // namespace

template <class T>
BorderScaling scaleBorder(const Window<T>& w, const FirstNorms& norms, double absD) {
    BorderScaling r;
    const double scale = ordinaryScale(w, norms, absD);
    if (scale != 0.0) {
        const double scale2 = scale * scale;
        r.gain.g = cplx(1.0 / scale2, 0.0);
        // (d; b) := scale*(d; b)
        la::scal(w.h + 1, scale, w.d(), 1);
        // (d, c) := scale*(d, c)
        la::scal(w.h + 1, scale, w.d(), w.ld);
        r.normC = norms.normC * scale;
        return r;
    }

    double normB = norms.normB, normC = norms.normC;
    BorderExponent be = borderExponent(w, norms.normA, normB, normC, absD);
    if ((be.k < be.lo || be.k > be.hi) && normB > 0.0 && normC > 0.0) {
        const int e = borderBalance(w, normB, normC, static_cast<int>(be.k));
        if (e != 0) {
            scaleVectorByPow2(w.h, w.b(), 1, e);
            scaleVectorByPow2(w.h, w.c(), w.ld, -e);
            normB = maxMagnitude(w.h, 1, w.b(), w.ld);
            normC = maxMagnitude(1, w.h, w.c(), w.ld);
            be = borderExponent(w, norms.normA, normB, normC, absD);
        }
    }
    // overflow is worse than underflow: the upper bound wins
    const int k = static_cast<int>(std::min(be.hi, std::max(be.lo, be.k)));
    r.gain.e = -2L * k;
    // (d; b) := 2^k*(d; b), (d, c) := 2^k*(d, c), entry by entry (2^k may lie beyond doubles)
    scaleVectorByPow2(w.h + 1, w.d(), 1, k);
    scaleVectorByPow2(w.h + 1, w.d(), w.ld, k);
    r.normC = maxMagnitude(1, w.h, w.c(), w.ld);
    return r;
}

template BorderScaling scaleBorder(const Window<double>&, const FirstNorms&, double);
template BorderScaling scaleBorder(const Window<cplx>&, const FirstNorms&, double);
