// Zeros of the reduced system: the second computing phase of numroots. The h zeros of the
// window [d c; b A] are the eigenvalues of A - b*c/d, or, when d is small against b and c, the
// generalized eigenvalues of the pencil left after a reflector clears the first row.
#include <algorithm>
#include <cmath>
#include <limits>

#include "lapack/lapack.hpp"
#include "host/utility.hpp"
#include "numroots/blocks.hpp"
#include "numroots/far_zeros.hpp"
#include "numroots/reduction.hpp"
#include "support/complex_ops.hpp"

using numroots::detail::conjCopy;

namespace {

// The standard case needs (normA*kStandardRatio)*|d| > normB*normC.
constexpr double kStandardRatio = 1000.0;

const int kOne = 1;

// Generalized eigenvalues (ALPHAR + i*ALPHAI)/BETA, resp. ALPHA/BETA, of the pencil (A, B),
// no vectors: the older drivers where the build has them, the newer ones (same arguments,
// same quotient form) otherwise.
// Returns the driver's INFO.
int pencilEigenvalues(int n, double* a, int lda, double* b, int ldb, double* alphar, double* alphai,
                      double* beta, double* work, int lwork) {
    int info = 0;
#ifdef NR_USE_GEGV
    dgegv_("N", "N", &n, a, &lda, b, &ldb, alphar, alphai, beta, nullptr, &kOne, nullptr, &kOne,
           work, &lwork, &info, 1, 1);
#else
    dggev_("N", "N", &n, a, &lda, b, &ldb, alphar, alphai, beta, nullptr, &kOne, nullptr, &kOne,
           work, &lwork, &info, 1, 1);
#endif
    return info;
}

int pencilEigenvalues(int n, cplx* a, int lda, cplx* b, int ldb, cplx* alpha, cplx* beta,
                      cplx* work, int lwork, double* rwork) {
    int info = 0;
#ifdef NR_USE_GEGV
    zgegv_("N", "N", &n, a, &lda, b, &ldb, alpha, beta, nullptr, &kOne, nullptr, &kOne, work,
           &lwork, rwork, &info, 1, 1);
#else
    zggev_("N", "N", &n, a, &lda, b, &ldb, alpha, beta, nullptr, &kOne, nullptr, &kOne, work,
           &lwork, rwork, &info, 1, 1);
#endif
    return info;
}

// Where the drivers' arrays sit in the work array, in entries of the path's type:
//   real standard:        WORK from 0 (the eigenvalues go straight into zr, zi);
//   complex standard:     W 0..h-1, RWORK (2h doubles) h..2h-1, WORK from 2h, lwork - 4h;
//   real generalized:     ALPHAR 0..h-1, ALPHAI h..2h-1, BETA 2h..3h-1, WORK from 3h,
//                         lwork - 3h;
//   complex generalized:  ALPHA 0..h-1, BETA h..2h-1, RWORK (8h doubles) 2h..6h-1, WORK from
//                         6h, lwork - 12h.
// While the generalized pencil is formed, the reflector vector w takes entries 0..h and the
// WORK of the reflector routine follows from h+1.
template <class T>
struct DriverWork {
    T* values = nullptr;  // W, ALPHA or ALPHAR (none on the real standard path)
    T* second = nullptr;  // ALPHAI (real) or BETA (complex) of the generalized problem
    T* beta = nullptr;    // BETA of the real generalized problem
    double* rwork = nullptr;
    T* work = nullptr;
    int lwork = 0;

    DriverWork(ZeroProblem problem, int h, T* base, int total) {
        const bool standard = problem == ZeroProblem::standard;
        if constexpr (kIsComplexPath<T>) {
            values = base;
            second = base + h;
            rwork = reinterpret_cast<double*>(base + (standard ? h : 2 * h));
            work = base + (standard ? 2 * h : 6 * h);
            lwork = total - (standard ? 4 * h : 12 * h);
        } else if (standard) {
            work = base;
            lwork = total;
        } else {
            values = base;
            second = base + h;
            beta = base + 2 * h;
            work = base + 3 * h;
            lwork = total - 3 * h;
        }
    }
};

// The zeros are undefined: the matrix of the eigenvalue problem has overflowed to an infinite
// or NaN entry, and the drivers' balancing would report the NaN as an illegal argument.
void setUndefinedZeros(int h, double* zr) {
    for (int i = 0; i < h; ++i) zr[i] = std::numeric_limits<double>::quiet_NaN();
}

// The number of leading eigenvalues a driver did not compute: an INFO of i in 1..h means that
// the iteration failed with the values from position i on converged; beyond h, a failure
// elsewhere, and none is computed.
int unconvergedCount(int info, int h) { return info <= 0 ? 0 : std::min(info, h); }

// The first `count` zeros, which the driver did not compute: NaN in both parts.
void setUnconvergedZeros(int count, double* zr, double* zi) {
    for (int i = 0; i < count; ++i) zr[i] = zi[i] = std::numeric_limits<double>::quiet_NaN();
}

// ---- forming at the ends of the double range -------------------------------------------
//
// The forming steps multiply entries of b, c, 1/d and A together. Where one of those products
// could overflow or underflow, the window is first scaled by powers of two, which is exact:
// d by 2^r and c by 2^q, b by 2^p and A by 2^f with p + q - r = f leave b*c/d against A as it
// was and multiply the zeros by 2^f; [b A] by 2^f and (d, c) by any power of two do the same
// for the reflected pencil. The exponents bring the largest of A and b*c/d (resp. of A and b)
// to about 1 and d to about 1, with b and c balanced. The range kept leaves 22 binary orders
// below the ends for sums of h terms and the parts of complex products.
constexpr int kRangeExp = 1000;
const double kRangeHi = std::ldexp(1.0, kRangeExp);
const double kRangeLo = std::ldexp(1.0, -kRangeExp);

// x is 0 or within 2^-kRangeExp ... 2^kRangeExp (false for Inf and NaN).
bool inRange(double x) { return x == 0.0 || (x >= kRangeLo && x <= kRangeHi); }

// The window as the second phase measured it: normA = max|A|, normB = max|b|, normC from the
// first phase, |d|.
struct WindowNorms {
    double normA = 0.0, normB = 0.0, normC = 0.0, absD = 0.0;
};

// Standard case: A - b*c/d is formed as temp = (-1/d)*c(j), A(i, j) + b(i)*temp. Every factor
// and product within the range, judged from the largest and smallest nonzero entries; O(h).
template <class T>
bool standardFormsInRange(const Window<T>& w, const WindowNorms& nm, double maxC) {
    const double minB = smallestNonzero(w.h, w.b(), 1);
    const double minC = smallestNonzero(w.h, w.c(), w.ld);
    const double inv = 1.0 / nm.absD;
    const double maxT = maxC * inv, minT = minC * inv;
    const double maxP = nm.normB * maxT, minP = minB * minT;
    return inRange(nm.normA) && inRange(inv) && inRange(maxT) && inRange(minT) && inRange(maxP) &&
           inRange(minP) && inRange(nm.normA + maxP);
}

// Scales the window of the standard case as described above; returns f, the exponent the
// zeros take.
template <class T>
int scaleStandard(const Window<T>& w, const WindowNorms& nm, double maxC) {
    const int h = w.h;
    const int ed = blockExponent(nm.absD, 1, 1, w.d(), 1);
    const bool border = nm.normB > 0.0 && maxC > 0.0;
    const int eb = blockExponent(nm.normB, h, 1, w.b(), w.ld);
    const int ec = blockExponent(maxC, 1, h, w.c(), w.ld);
    int top =
        nm.normA > 0.0 ? blockExponent(nm.normA, h, h, w.A(), w.ld) : (border ? eb + ec - ed : 0);
    if (border) top = std::max(top, eb + ec - ed);
    const int f = -top;
    const int r = -ed;
    // p + q = f + r, with b*2^p and c*2^q about equal
    const int p = static_cast<int>(std::floor((f + r + ec - eb) / 2.0));
    const int q = f + r - p;
    scaleEntry(*w.d(), r);
    scaleVectorByPow2(h, w.c(), w.ld, q);
    scaleVectorByPow2(h, w.b(), 1, p);
    scaleBlockByPow2(h, h, w.A(), w.ld, f);
    return f;
}

// Generalized case: the reflector works on (d, c) alone and keeps |w| <= 1, tau <= 2; [b A]
// meets it in sums of h + 1 products.
bool generalizedFormsInRange(int h, const WindowNorms& nm) {
    const double big = std::max(nm.normA, nm.normB);
    return inRange(big) && inRange(big * (2.0 * (h + 1)));
}

// [b A] := 2^f*[b A] with the largest entry about 1; returns f.
template <class T>
int scaleGeneralized(const Window<T>& w, const WindowNorms& nm) {
    const int ea = blockExponent(nm.normA, w.h, w.h, w.A(), w.ld);
    const int eb = blockExponent(nm.normB, w.h, 1, w.b(), w.ld);
    const int f = nm.normA == 0.0 ? -eb : nm.normB == 0.0 ? -ea : -std::max(ea, eb);
    scaleBlockByPow2(w.h, w.h + 1, w.b(), w.ld, f);
    return f;
}

// The eigenvalues of the scaled problem back to zeros: z := z*2^-zeroExp.
void scaleZerosBack(int h, int zeroExp, double* zr, double* zi) {
    if (zeroExp == 0) return;
    for (int i = 0; i < h; ++i) {
        zr[i] = std::ldexp(zr[i], -zeroExp);
        zi[i] = std::ldexp(zi[i], -zeroExp);
    }
}

// Standard case, forming: A := A - b*c/d in place.
template <class T>
void formStandard(const Window<T>& w) {
    T alpha;  // -1/d
    if constexpr (kIsComplexPath<T>) {
        double re = 0.0, im = 0.0;
        utComplexScalarRdivide(&re, &im, -1.0, 0.0, w.d()->real(), w.d()->imag());
        alpha = cplx(re, im);
    } else {
        alpha = -1.0 / *w.d();
    }
    // A := A + alpha*b*c = A - b*c/d
    la::geru(w.h, w.h, alpha, w.b(), 1, w.c(), w.ld, w.A(), w.ld);
}

// Standard case, solving: zeros = eig(A - b*c/d), in the order the eigenvalue routine gives
// them; NaN for those it could not compute. Returns the driver's INFO.
template <class T>
int solveStandard(const Window<T>& w, const DriverWork<T>& dw, double* zr, double* zi) {
    const int h = w.h;
    const int ld = w.ld;
    int lwork = dw.lwork;
    int info = 0;
    if constexpr (kIsComplexPath<T>) {
        // W := eig(A)
        zgeev_("N", "N", &h, w.A(), &ld, dw.values, nullptr, &kOne, nullptr, &kOne, dw.work, &lwork,
               dw.rwork, &info, 1, 1);
        for (int i = 0; i < h; ++i) {
            zr[i] = dw.values[i].real();
            zi[i] = dw.values[i].imag();
        }
    } else {
        // (zr + i*zi) := eig(A)
        dgeev_("N", "N", &h, w.A(), &ld, zr, zi, nullptr, &kOne, nullptr, &kOne, dw.work, &lwork,
               &info, 1, 1);
    }
    setUnconvergedZeros(unconvergedCount(info, h), zr, zi);
    return info;
}

// Generalized case, forming. With Q = I - tau*w*w^H chosen so that [d c]*Q = [beta 0], the
// pencil [[d, c], [b, A]] - s*[[0, 0], [0, I]] times Q is [[beta, 0], [b', A']] -
// s*[[0, 0], [E1, E2]], and the zeros are the generalized eigenvalues of (A', E2). The E-block
// is h x (h+1) with leading dimension h.
template <class T>
void formGeneralized(const Window<T>& w, T* eblock, T* work) {
    const int h = w.h;
    const int ld = w.ld;
    const int ldE = h;

    // E := [0 | I]
    std::fill(eblock, eblock + static_cast<std::ptrdiff_t>(h) * (h + 1), T(0.0));
    for (int i = 0; i < h; ++i) eblock[i + static_cast<std::ptrdiff_t>(i + 1) * ldE] = T(1.0);

    // H^H*(d, c)^T = beta*e1: beta in d, v(1..h) in c
    T tau = T(0.0);
    la::larfg(h + 1, w.d(), w.c(), ld, &tau);
    T* v = work;
    v[0] = T(1.0);
    if constexpr (kIsComplexPath<T>) {
        // w := conj(v), tau := conj(tau): Q = H^T, and [d c]*Q = [beta 0]
        conjCopy(h, w.c(), ld, v + 1, 1);
        tau = std::conj(tau);
    } else {
        // w := v: Q = H
        la::copy(h, w.c(), ld, v + 1, 1);
    }
    // [b A] := [b A]*Q
    la::larfx("R", h, h + 1, v, tau, w.b(), ld, work + h + 1);
    // [E1 E2] := [E1 E2]*Q
    la::larfx("R", h, h + 1, v, tau, eblock, ldE, work + h + 1);
}

// Generalized case, solving: the generalized eigenvalues of (A', E2), E2 from column 1 of the
// E-block; NaN for those the driver could not compute. Returns the driver's INFO.
template <class T>
int solveGeneralized(const Window<T>& w, T* e2, const DriverWork<T>& dw, double* zr, double* zi) {
    const int h = w.h;
    int info = 0;
    if constexpr (kIsComplexPath<T>) {
        // ALPHA/BETA := eig(A', E2)
        info = pencilEigenvalues(h, w.A(), w.ld, e2, h, dw.values, dw.second, dw.work, dw.lwork,
                                 dw.rwork);
        for (int i = unconvergedCount(info, h); i < h; ++i)
            utComplexScalarRdivide(&zr[i], &zi[i], dw.values[i].real(), dw.values[i].imag(),
                                   dw.second[i].real(), dw.second[i].imag());
    } else {
        // (ALPHAR + i*ALPHAI)/BETA := eig(A', E2)
        info = pencilEigenvalues(h, w.A(), w.ld, e2, h, dw.values, dw.second, dw.beta, dw.work,
                                 dw.lwork);
        const double* alphar = dw.values;
        const double* alphai = dw.second;
        const double* beta = dw.beta;
        // A complex pair fills positions i, i+1 from position i alone, positive imaginary
        // part first; zi of a real zero stays as the caller zeroed it. The walk starts behind
        // the positions the driver did not compute.
        int i = unconvergedCount(info, h);
        while (i < h) {
            if (alphai[i] == 0.0) {
                zr[i] = alphar[i] / beta[i];
                i += 1;
                continue;
            }
            const double t = alphar[i] / beta[i];
            const double u = std::fabs(alphai[i] / beta[i]);
            zr[i] = t;
            zi[i] = u;
            // A pair cannot start at the last position unless the driver failed; then only
            // that position is written, nothing past h-1.
            if (i == h - 1) break;
            zr[i + 1] = t;
            zi[i + 1] = -u;
            i += 2;
        }
    }
    setUnconvergedZeros(unconvergedCount(info, h), zr, zi);
    return info;
}

// (normA*kStandardRatio)*|d| > normB*normC, with the exponents apart where a product would
// overflow or underflow. A NaN gives false. Where b or c is zero the standard problem is A
// itself, exactly; it is taken also when A is zero (both products zero), where the reflected
// pencil would be formed as 0 - s*0 by cancellation and have no defined eigenvalues.
bool standardIsChosen(const WindowNorms& nm) {
    if (nm.normA == 0.0 && (nm.normB == 0.0 || nm.normC == 0.0) && nm.absD != 0.0) return true;
    return greater(ranged(nm.normA) * ranged(kStandardRatio) * ranged(nm.absD),
                   ranged(nm.normB) * ranged(nm.normC));
}

// Shows the formed problem to the observer; false when it asks to stop.
template <class T>
bool tellObserver(const FormedProblemObserver<T>* observer, ZeroProblem problem, const Window<T>& w,
                  const T* e2, int lwork) {
    if (observer == nullptr || observer->see == nullptr) return true;
    FormedProblem<T> formed;
    formed.problem = problem;
    formed.h = w.h;
    formed.a = w.A();
    formed.lda = w.ld;
    formed.e = e2;
    formed.lde = e2 != nullptr ? w.h : 0;
    formed.lwork = lwork;
    return observer->see(formed, observer->context);
}

template <class T>
ZerosOutcome zerosOf(const DeflatedSystem<T>& system, T* eblock, T* work, int lwork, double* zr,
                     double* zi, const FormedProblemObserver<T>* observer) {
    const Window<T>& w = system.window;
    const int h = w.h;
    // normA = max|A| (the first phase's value where A is unchanged since), normB = max|b|
    WindowNorms nm;
    nm.normA = system.maxA >= 0.0 ? system.maxA : maxMagnitude(h, h, w.A(), w.ld);
    nm.normB = maxMagnitude(h, 1, w.b(), w.ld);
    nm.normC = system.normC;
    nm.absD = magnitude(*w.d());

    ZerosOutcome out;
    int zeroExp = system.zeroExp;
    if (standardIsChosen(nm)) {
        out.problem = ZeroProblem::standard;
        const double maxC = maxMagnitude(1, h, w.c(), w.ld);
        if (!standardFormsInRange(w, nm, maxC)) zeroExp += scaleStandard(w, nm, maxC);
        formStandard(w);
        const DriverWork<T> dw(out.problem, h, work, lwork);
        if (!tellObserver<T>(observer, out.problem, w, nullptr, dw.lwork)) return out;
        if (!isFiniteBlock(h, h, w.A(), w.ld))
            setUndefinedZeros(h, zr);
        else
            out.driverInfo = solveStandard(w, dw, zr, zi);
    } else {
        out.problem = ZeroProblem::generalized;
        int f = 0;
        if (!generalizedFormsInRange(h, nm)) {
            f = scaleGeneralized(w, nm);
            zeroExp += f;
        }
        // the series for the zeros far beyond A, from the window before the forming
        const FarZeroSeries series = farZeroSeries(w, system.rawBorder, f, work);
        formGeneralized(w, eblock, work);
        T* e2 = eblock + h;  // column 1 of the E-block
        const DriverWork<T> dw(out.problem, h, work, lwork);
        if (!tellObserver<T>(observer, out.problem, w, e2, dw.lwork)) return out;
        if (!isFiniteBlock(h, h, w.A(), w.ld) || !isFiniteBlock(h, h, e2, h))
            setUndefinedZeros(h, zr);
        else {
            out.driverInfo = solveGeneralized(w, e2, dw, zr, zi);
            // the work array is free again: h complex entries of scratch for the refinement
            refineFarZeros(series, unconvergedCount(out.driverInfo, h), h, !kIsComplexPath<T>, zr,
                           zi, reinterpret_cast<cplx*>(work));
        }
    }
    scaleZerosBack(h, zeroExp, zr, zi);
    return out;
}

}  // namespace

ZerosOutcome reducedSystemZeros(const DeflatedSystem<double>& system, double* eblock, double* work,
                                int lwork, double* zr, double* zi,
                                const FormedProblemObserver<double>* observer) {
    return zerosOf(system, eblock, work, lwork, zr, zi, observer);
}
ZerosOutcome reducedSystemZeros(const DeflatedSystem<cplx>& system, cplx* eblock, cplx* work,
                                int lwork, double* zr, double* zi,
                                const FormedProblemObserver<cplx>* observer) {
    return zerosOf(system, eblock, work, lwork, zr, zi, observer);
}
