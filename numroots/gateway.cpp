// numroots: zeros and gain of a single-input single-output system given as the bordered
// matrix M = [d c; b A].  [z, k] = numroots(M, E, tol).
//
// Checks run in a fixed order before anything is allocated; then the gateway obtains all work
// memory, runs the two computing phases on plain buffers and builds the results.
#include <climits>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "host/mex.hpp"
#include "numroots/zeros.hpp"
#include "support/host_matrix.hpp"

namespace {

bool isFullDouble(const mxArray* a) { return mxIsDouble(a) && !mxIsSparse(a); }

// A 1x1 full, non-complex array of doubles, singles or integers: the tolerance is read from
// such an array only (logical, character, cell, structure and function-handle arrays, empty,
// complex and larger arrays are refused before their value is read).
bool isRealNumericScalar(const mxArray* a) {
    switch (mxGetClassID(a)) {
        case mxDOUBLE_CLASS:
        case mxSINGLE_CLASS:
        case mxINT8_CLASS:
        case mxUINT8_CLASS:
        case mxINT16_CLASS:
        case mxUINT16_CLASS:
        case mxINT32_CLASS:
        case mxUINT32_CLASS:
        case mxINT64_CLASS:
        case mxUINT64_CLASS: break;
        default: return false;
    }
    return mxGetM(a) == 1 && mxGetN(a) == 1 && !mxIsComplex(a) && !mxIsSparse(a);
}

// The largest bordered system whose buffers the 32-bit LAPACK indexing and this address
// space can both reach: (n+1)^2 entries within INT_MAX, and their bytes within SIZE_MAX.
bool systemFits(std::int64_t ld, bool isComplex) {
    const std::uint64_t entries = static_cast<std::uint64_t>(ld) * static_cast<std::uint64_t>(ld);
    if (entries > static_cast<std::uint64_t>(INT_MAX)) return false;
    const std::uint64_t bytes = entries * (isComplex ? 16u : 8u);
    return bytes <= static_cast<std::uint64_t>(SIZE_MAX);
}

// An h x 1 complex result holding z[0..h-1], passed through mxFreeImagIfZero: the host sees
// a real array whenever every imaginary part is zero.
mxArray* columnResult(int h, const cplx* z) {
    mxArray* a = mxCreateDoubleMatrix(h, 1, mxCOMPLEX);
    double* pr = mxGetPr(a);
    double* pi = mxGetPi(a);
    for (int t = 0; t < h; ++t) {
        pr[t] = z[t].real();
        pi[t] = z[t].imag();
    }
    mxFreeImagIfZero(a);
    return a;
}

template <class T>
void computeZerosAndGain(const mxArray* M, int n, double tol, int nlhs, mxArray* plhs[]) {
    constexpr bool isComplex = !std::is_same_v<T, double>;
    constexpr std::size_t perEntry = sizeof(T) / 8;  // doubles per entry: 1 or 2
    const std::size_t ld = static_cast<std::size_t>(n) + 1;
    const std::size_t entries = ld * ld;

    // All work memory in one block from the host's zero-filling allocator: the workspace of
    // systemZeros, with M = [d c; b A] as its first (n+1)^2 entries (used there in place), and
    // behind it the zeros (max(1, n) complex entries).
    const std::size_t lwork = numroots::systemZerosWorkSize(n);
    const std::size_t zeroEntries = n > 0 ? static_cast<std::size_t>(n) : 1;
    double* block = static_cast<double*>(mxCalloc(perEntry * lwork + 2 * zeroEntries, 8));
    T* work = reinterpret_cast<T*>(block);
    cplx* z = reinterpret_cast<cplx*>(block + perEntry * lwork);
    if constexpr (isComplex) {
        const double* pr = mxGetPr(M);
        const double* pi = mxGetPi(M);
        for (std::size_t e = 0; e < entries; ++e) {
            block[2 * e] = pr[e];
            if (pi != nullptr) block[2 * e + 1] = pi[e];
        }
    } else {
        std::memcpy(work, mxGetPr(M), entries * sizeof(double));
    }

    int h = 0, info = 0;
    cplx gainValue;
    // A driver that does not converge shows in the zeros (NaN), not as an error.
    numroots::systemZeros(n, work + ld + 1, static_cast<int>(ld), work + 1, 1, work + ld,
                          static_cast<int>(ld), work[0], tol, z, &h, &gainValue, work, lwork,
                          &info);

    plhs[0] = columnResult(h, z);
    mxFree(block);
    if (nlhs == 2) plhs[1] = columnResult(1, &gainValue);
}

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    if (nrhs != 3) mexErrMsgTxt("Three inputs required.");
    if (nlhs > 2) mexErrMsgTxt("Too many outputs requested.");

    const mxArray* M = prhs[0];
    const std::int64_t m = static_cast<std::int64_t>(mxGetM(M));
    const std::int64_t n = m - 1;
    if (static_cast<std::int64_t>(mxGetN(M)) != m) mexErrMsgTxt("A matrix must be square.");

    const mxArray* E = prhs[1];
    if (!mxIsEmpty(E) &&
        (static_cast<std::int64_t>(mxGetM(E)) != n || static_cast<std::int64_t>(mxGetN(E)) != n))
        mexErrMsgTxt("A and E must have the same size.");

    if (!isRealNumericScalar(prhs[2])) mexErrMsgTxt("The tolerance must be a real numeric scalar.");
    // A NaN tolerance fails both ordered comparisons, so it is refused here as well.
    const double tol = mxGetScalar(prhs[2]);
    if (!(tol >= 0.0 && tol <= 1.0)) mexErrMsgTxt("Tolerances must be values between 0 and 1.");

    // The entries of M and E are read as full arrays of doubles.
    if (!isFullDouble(M)) mexErrMsgTxt("The system matrix must be a full matrix of doubles.");
    if (!isFullDouble(E)) mexErrMsgTxt("The descriptor matrix must be a full matrix of doubles.");

    const bool isComplex = mxIsComplex(M) || mxIsComplex(E);
    if (!systemFits(m, isComplex)) mexErrMsgTxt("The system is too large for this host.");

    if (!allEntriesFinite(M) || !allEntriesFinite(E))
        mexErrMsgTxt("All matrices must have finite entries");

    if (m == 0) mexErrMsgTxt("The system matrix must have at least one row.");

    if (isComplex)
        computeZerosAndGain<cplx>(M, static_cast<int>(n), tol, nlhs, plhs);
    else
        computeZerosAndGain<double>(M, static_cast<int>(n), tol, nlhs, plhs);
}
