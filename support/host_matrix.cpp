// Predicates on host arrays and conversion to and from complex work matrices.
#include "support/host_matrix.hpp"

#include <cstddef>

namespace {

using idx = std::ptrdiff_t;

// m as an index type; the stand-in host and Octave report sizes in different integer types.
inline idx rows(const mxArray* a) { return static_cast<idx>(mxGetM(a)); }
inline idx cols(const mxArray* a) { return static_cast<idx>(mxGetN(a)); }

// x*0 is zero for a finite x and NaN for an infinite or NaN one: a run of such products summed
// is NaN exactly when the run holds an entry that is not finite. Tested a run at a time.
bool finiteRun(const double* x, idx count) {
    constexpr idx kRun = 64;
    for (idx t0 = 0; t0 < count; t0 += kRun) {
        const idx t1 = count - t0 < kRun ? count : t0 + kRun;
        double sum = 0.0;
        for (idx t = t0; t < t1; ++t) sum += x[t] * 0.0;
        if (sum != sum) return false;
    }
    return true;
}

// Entries (i, j) of the m x m column-major array x with i > j + k are all zero.
bool zeroBelow(const double* x, idx m, idx k) {
    for (idx j = 0; j <= m - k - 2; ++j)
        for (idx i = j + k + 1; i < m; ++i)
            if (x[i + j * m] != 0.0) return false;
    return true;
}

// Entries (i, j) with j > i + k are all zero.
bool zeroAbove(const double* x, idx m, idx k) {
    for (idx j = k + 1; j < m; ++j)
        for (idx i = 0; i <= j - k - 1; ++i)
            if (x[i + j * m] != 0.0) return false;
    return true;
}

// The first subdiagonal x(j+1, j), j = 0..m-2, walked in steps of m+1 doubles, is zero.
bool zeroSubdiagonal(const double* x, idx m) {
    for (idx j = 0; j + 1 < m; ++j)
        if (x[1 + j * (m + 1)] != 0.0) return false;
    return true;
}

}  // namespace

bool allEntriesFinite(const mxArray* a) {
    const idx count = rows(a) * cols(a);
    if (!finiteRun(mxGetPr(a), count)) return false;
    const double* pi = mxGetPi(a);
    return pi == nullptr || finiteRun(pi, count);
}

bool isZeroBelowDiagonal(const mxArray* a, int k) {
    const idx m = rows(a);
    if (!zeroBelow(mxGetPr(a), m, k)) return false;
    const double* pi = mxGetPi(a);
    return pi == nullptr || zeroBelow(pi, m, k);
}

bool isZeroAboveDiagonal(const mxArray* a, int k) {
    const idx m = rows(a);
    if (!zeroAbove(mxGetPr(a), m, k)) return false;
    const double* pi = mxGetPi(a);
    return pi == nullptr || zeroAbove(pi, m, k);
}

bool isUpperTriangular(const mxArray* a) { return isZeroBelowDiagonal(a, 0); }
bool isLowerTriangular(const mxArray* a) { return isZeroAboveDiagonal(a, 0); }
bool isUpperHessenberg(const mxArray* a) { return isZeroBelowDiagonal(a, 1); }

bool isSchurForm(const mxArray* a, const mxArray* e) {
    const idx m = rows(a);
    if (e != nullptr) {
        if (!isUpperHessenberg(e)) return false;
        // the subdiagonal of e is walked with the row count of a
        if (!zeroSubdiagonal(mxGetPr(e), m)) return false;
        if (mxIsComplex(e) && !zeroSubdiagonal(mxGetPi(e), m)) return false;
    }
    if (!isUpperHessenberg(a)) return false;
    const double* ar = mxGetPr(a);
    if (mxIsComplex(a)) return zeroSubdiagonal(ar, m) && zeroSubdiagonal(mxGetPi(a), m);
    // real quasi-triangular: no two consecutive nonzero subdiagonal entries
    for (idx j = 0; j + 2 < m; ++j)
        if (ar[1 + j * (m + 1)] != 0.0 && ar[1 + (j + 1) * (m + 1)] != 0.0) return false;
    return true;
}

cplx* packComplex(const mxArray* a, int ld, int ncols) {
    const std::size_t count = 2 * static_cast<std::size_t>(ld) * static_cast<std::size_t>(ncols);
    double* w = static_cast<double*>(mxCalloc(count, 8));
    const idx m = rows(a), n = cols(a);
    const double* pr = mxGetPr(a);
    const double* pi = mxGetPi(a);
    for (idx j = 0; j < n; ++j) {
        for (idx i = 0; i < m; ++i) {
            const idx e = i + j * static_cast<idx>(ld);
            w[2 * e] = pr[i + j * m];
            if (pi != nullptr) w[2 * e + 1] = pi[i + j * m];
        }
    }
    return reinterpret_cast<cplx*>(w);
}

mxArray* unpackComplex(const cplx* w, int ld, int m, int n) {
    mxArray* r = mxCreateDoubleMatrix(m, n, mxCOMPLEX);
    double* pr = mxGetPr(r);
    double* pi = mxGetPi(r);
    for (idx j = 0; j < n; ++j) {
        for (idx i = 0; i < m; ++i) {
            const cplx& v = w[i + j * static_cast<idx>(ld)];
            pr[i + j * static_cast<idx>(m)] = v.real();
            pi[i + j * static_cast<idx>(m)] = v.imag();
        }
    }
    return r;
}
