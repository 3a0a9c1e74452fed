// The two computing phases of one numroots call and what they hand over to each other.
//
// The current system is a window of the system copy: from origin p with the fixed leading
// dimension ld, d is entry p, b the h entries below it, c the h entries right of it (stride
// ld) and A the h x h block from entry p+ld+1. A deflation step moves p by ld+1, lowers h.
#pragma once

#include <complex>
#include <cstddef>

#include "kernels/cplx.hpp"

using numroots::cplx;

// T is double on the real path and std::complex<double> on the complex path.
template <class T>
struct Window {
    T* sys = nullptr;  // system copy, (n+1)^2 entries
    int ld = 0;        // its leading dimension, n + 1
    int origin = 0;    // entry index of the current feedthrough d
    int h = 0;         // states of the current system

    T* d() const { return sys + origin; }
    T* b() const { return sys + origin + 1; }
    T* c() const { return sys + origin + ld; }
    T* A() const { return sys + origin + ld + 1; }
};

// What the first phase hands to the second.
template <class T>
struct DeflatedSystem {
    // A window with a significant feedthrough, or h = 0: then there are no zeros.
    Window<T> window;
    // The leading coefficient of P(s), final.
    cplx gain{1.0, 0.0};
    // max|c| as measured from the given system, times the border's scale factor where the
    // border was scaled; the choice of the zero problem compares with it.
    double normC = 0.0;
    // max|A| of the window where A is unchanged since the first phase measured it (a scaled
    // border); -1 where the second phase must measure it.
    double maxA = -1.0;
    // The window's zeros are 2^zeroExp times the zeros of the given system (A was scaled by
    // powers of two where the ordinary steps would overflow or underflow).
    int zeroExp = 0;
    // Where the border was scaled: the border before the scaling, (d, b(0..h-1), c(0..h-1)),
    // kept in the work array from entry kRawBorderOffset*h on for the far-zero series, which
    // the rounding of the scale factor would otherwise perturb (a cluster of far zeros moves
    // by far more than the rounding of d). Null otherwise.
    const T* rawBorder = nullptr;
};

// Where the first phase keeps the unscaled border in the work array, in multiples of h: behind
// the scratch of the far-zero series (3h entries), which the second phase fills first.
inline constexpr int kRawBorderOffset = 4;

// The size of the work array in entries of the path's type, with k = min(n, 50):
// 15n + max(32n, (k+2)k) + 1, and blockedDeflationWork(n) more. Defined for n >= 0.
int workSize(int n);

// The deflation groups its reflector steps into blocks (Level-3 products) while the window has
// at least blockedDeflationCrossover() states (0: never; the build sets it for its BLAS) and
// the system at most kBlockedDeflationMaxOrder. blockedDeflationWork(n): the entries that
// this needs in the work array of a system of n states (0 where the steps are not blocked).
constexpr int kBlockedDeflationMaxOrder = 1 << 22;
int blockedDeflationCrossover();
bool deflationIsBlocked(int n);
int blockedDeflationWork(int n);
// For tests: h >= 0 sets the crossover (0: never blocked, 1: always), h < 0 restores the
// build's. Not for concurrent use with numroots calls that should see one or the other.
void setBlockedDeflationCrossover(int h);

// Phase 1 on the system copy sys ((n+1)^2 entries, leading dimension n+1, the window origin 0
// and h = n) with the work array `work` (workSize(n) entries): measure the system, then scale
// its border (significant feedthrough) or deflate states while the feedthrough is negligible
// (tol, between 0 and 1, decides). The transfer function is zero, and then gain 0 and h = 0,
// when a pivot is zero or at the rounding level, or the final feedthrough is zero; a system
// without states only has its gain set.
DeflatedSystem<double> deflateSystem(double* sys, int n, double tol, double* work);
DeflatedSystem<cplx> deflateSystem(cplx* sys, int n, double tol, cplx* work);

// Which eigenvalue problem the second phase formed for the zeros: none (no zeros), the
// standard problem A - b*c/d or the generalized problem of the reflected pencil.
enum class ZeroProblem { none, standard, generalized };

// The eigenvalue problem as the second phase hands it to its driver: the h x h matrix a
// (leading dimension lda) and, for the generalized problem, the h x h matrix e (lde).
template <class T>
struct FormedProblem {
    ZeroProblem problem = ZeroProblem::none;
    int h = 0;
    const T* a = nullptr;
    int lda = 0;
    const T* e = nullptr;
    int lde = 0;
    int lwork = 0;  // the LWORK the driver is given
};

// Called with the formed problem just before the driver runs (tests and benchmarks look at
// it; the gateway passes none). `see` returns false to stop there: the zeros are then left
// as they are.
template <class T>
struct FormedProblemObserver {
    bool (*see)(const FormedProblem<T>& formed, void* context) = nullptr;
    void* context = nullptr;
};

// What the second phase reports besides the zeros.
struct ZerosOutcome {
    ZeroProblem problem = ZeroProblem::none;
    // INFO of the eigenvalue driver (0 when it was not called). Where it is positive, the
    // zeros the driver could not compute are NaN, the converged ones as computed.
    int driverInfo = 0;
};

// Phase 2, for a system with h > 0 from phase 1: its h zeros, written into zr and zi (h doubles
// each, zero-filled on entry), from a standard or a generalized eigenvalue problem. Overwrites
// the window, the E-block buffer eblock ((n+1)^2 entries) and the work array (lwork entries).
ZerosOutcome reducedSystemZeros(const DeflatedSystem<double>& system, double* eblock, double* work,
                                int lwork, double* zr, double* zi,
                                const FormedProblemObserver<double>* observer = nullptr);
ZerosOutcome reducedSystemZeros(const DeflatedSystem<cplx>& system, cplx* eblock, cplx* work,
                                int lwork, double* zr, double* zi,
                                const FormedProblemObserver<cplx>* observer = nullptr);
