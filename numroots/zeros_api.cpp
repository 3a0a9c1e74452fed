// systemZeros: the zeros and the gain of (A, b, c, d) through the two phases of numroots
// (deflateSystem, then reducedSystemZeros) on a workspace that the caller supplies.
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "numroots/reduction.hpp"
#include "numroots/zeros.hpp"

namespace {

bool finiteEntry(double v) { return std::isfinite(v); }
bool finiteEntry(const cplx& v) { return std::isfinite(v.real()) && std::isfinite(v.imag()); }

// (n+1)^2 within INT_MAX: the phases index the bordered matrix with int.
bool orderFits(int n) {
    const std::int64_t ld = static_cast<std::int64_t>(n) + 1;
    return ld * ld <= static_cast<std::int64_t>(INT_MAX);
}

template <class T>
int checkArguments(int n, const T* A, int lda, const T* b, int incb, const T* c, int incc,
                   double tol, const cplx* z, const int* nz, const cplx* gain, const T* work,
                   std::size_t lwork) {
    if (n < 0 || !orderFits(n)) return -1;
    if (n > 0 && A == nullptr) return -2;
    if (lda < (n > 1 ? n : 1)) return -3;
    if (n > 0 && b == nullptr) return -4;
    if (incb == 0) return -5;
    if (n > 0 && c == nullptr) return -6;
    if (incc == 0) return -7;
    if (!(tol >= 0.0 && tol <= 1.0)) return -9;
    if (z == nullptr) return -10;
    if (nz == nullptr) return -11;
    if (gain == nullptr) return -12;
    if (work == nullptr) return -13;
    if (lwork < numroots::systemZerosWorkSize(n)) return -14;
    return 0;
}

// Entry t of a vector with increment inc (negative: from the far end, as in BLAS).
template <class T>
const T& entry(const T* v, int inc, int n, int t) {
    const std::ptrdiff_t step = inc;
    return inc > 0 ? v[t * step] : v[(static_cast<std::ptrdiff_t>(n) - 1 - t) * -step];
}

// x*0 is zero for a finite x and NaN otherwise (in either part on the complex path).
double timesZero(double v) { return v * 0.0; }
double timesZero(const cplx& v) { return v.real() * 0.0 + v.imag() * 0.0; }

template <class T>
bool allFinite(int n, const T* A, int lda, const T* b, int incb, const T* c, int incc, T d) {
    if (!finiteEntry(d)) return false;
    for (int t = 0; t < n; ++t)
        if (!finiteEntry(entry(b, incb, n, t)) || !finiteEntry(entry(c, incc, n, t))) return false;
    // A column at a time: the column's products with zero summed are NaN exactly when it holds
    // an entry that is not finite
    for (int j = 0; j < n; ++j) {
        const T* col = A + static_cast<std::ptrdiff_t>(j) * lda;
        double sum = 0.0;
        for (int i = 0; i < n; ++i) sum += timesZero(col[i]);
        if (sum != sum) return false;
    }
    return true;
}

template <class T>
void computeZeros(int n, const T* A, int lda, const T* b, int incb, const T* c, int incc, T d,
                  double tol, cplx* z, int* nz, cplx* gain, T* work, std::size_t lwork, int* info) {
    if (info == nullptr) return;
    *info = checkArguments(n, A, lda, b, incb, c, incc, tol, z, nz, gain, work, lwork);
    if (*info != 0) return;
    if (!allFinite(n, A, lda, b, incb, c, incc, d)) {
        *info = numroots::kZerosNotFinite;
        return;
    }

    // The workspace: the bordered matrix [d c; b A] (ld = n+1), the E-block buffer, the
    // phases' work array and the zeros' real and imaginary parts (2n doubles).
    const std::size_t ld = static_cast<std::size_t>(n) + 1;
    const std::size_t entries = ld * ld;
    const int phaseWork = workSize(n);
    T* sys = work;
    T* eblock = work + entries;
    T* phase = eblock + entries;
    double* zr = reinterpret_cast<double*>(phase + phaseWork);
    double* zi = zr + n;

    // [d c; b A] into sys, unless the caller put it there (in place, see the header).
    const bool inPlace = A == sys + ld + 1 && lda == static_cast<int>(ld) && b == sys + 1 &&
                         incb == 1 && c == sys + ld && incc == static_cast<int>(ld);
    if (!inPlace) {
        sys[0] = d;
        for (int t = 0; t < n; ++t) {
            sys[1 + t] = entry(b, incb, n, t);
            sys[(t + 1) * ld] = entry(c, incc, n, t);
        }
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                sys[(j + 1) * ld + 1 + i] = A[i + static_cast<std::ptrdiff_t>(j) * lda];
    }
    // The phases take zero-filled buffers (the plug-in's come from a zero-filling allocator).
    std::memset(static_cast<void*>(eblock), 0, (entries + phaseWork) * sizeof(T));
    std::memset(zr, 0, 2 * static_cast<std::size_t>(n) * sizeof(double));

    const DeflatedSystem<T> reduced = deflateSystem(sys, n, tol, phase);
    const int h = reduced.window.h;
    int status = numroots::kZerosComputed;
    if (h > 0) {
        const ZerosOutcome outcome = reducedSystemZeros(reduced, eblock, phase, phaseWork, zr, zi);
        if (outcome.driverInfo > 0) status = numroots::kZerosNotConverged;
    }
    for (int t = 0; t < h; ++t) z[t] = cplx(zr[t], zi[t]);
    *nz = h;
    *gain = reduced.gain;
    *info = status;
}

template <class T>
void computeZerosAllocating(int n, const T* A, int lda, const T* b, int incb, const T* c, int incc,
                            T d, double tol, cplx* z, int* nz, cplx* gain, int* info) {
    if (info == nullptr) return;
    // The arguments first, so that a bad one is reported as such rather than as a failed
    // allocation of a senseless size.
    const T probe{};
    *info = checkArguments(n, A, lda, b, incb, c, incc, tol, z, nz, gain, &probe,
                           numroots::systemZerosWorkSize(n < 0 ? 0 : n));
    if (*info != 0) return;
    const std::size_t lwork = numroots::systemZerosWorkSize(n);
    T* work = new (std::nothrow) T[lwork];
    if (work == nullptr) {
        *info = numroots::kZerosOutOfMemory;
        return;
    }
    computeZeros(n, A, lda, b, incb, c, incc, d, tol, z, nz, gain, work, lwork, info);
    delete[] work;
}

}  // namespace

namespace numroots {

std::size_t systemZerosWorkSize(int n) {
    if (n < 0 || !orderFits(n)) return 0;
    const std::size_t ld = static_cast<std::size_t>(n) + 1;
    return 2 * ld * ld + static_cast<std::size_t>(workSize(n)) + 2 * static_cast<std::size_t>(n);
}

void systemZeros(int n, const double* A, int lda, const double* b, int incb, const double* c,
                 int incc, double d, double tol, cplx* z, int* nz, cplx* gain, double* work,
                 std::size_t lwork, int* info) {
    computeZeros(n, A, lda, b, incb, c, incc, d, tol, z, nz, gain, work, lwork, info);
}
void systemZeros(int n, const cplx* A, int lda, const cplx* b, int incb, const cplx* c, int incc,
                 cplx d, double tol, cplx* z, int* nz, cplx* gain, cplx* work, std::size_t lwork,
                 int* info) {
    computeZeros(n, A, lda, b, incb, c, incc, d, tol, z, nz, gain, work, lwork, info);
}
void systemZeros(int n, const double* A, int lda, const double* b, int incb, const double* c,
                 int incc, double d, double tol, cplx* z, int* nz, cplx* gain, int* info) {
    computeZerosAllocating(n, A, lda, b, incb, c, incc, d, tol, z, nz, gain, info);
}
void systemZeros(int n, const cplx* A, int lda, const cplx* b, int incb, const cplx* c, int incc,
                 cplx d, double tol, cplx* z, int* nz, cplx* gain, int* info) {
    computeZerosAllocating(n, A, lda, b, incb, c, incc, d, tol, z, nz, gain, info);
}

}  // namespace numroots
