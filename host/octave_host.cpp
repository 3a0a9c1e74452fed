// The host operations GNU Octave's MEX interface lacks: mxFreeImagIfZero here, the utility
// operations in host/utility.cpp. Built into the Octave plug-ins only.
//
// Also the column count, for every plug-in object linked with -Wl,--wrap=mxGetN: Octave 7
// keeps a dimensions block for an argument whose column count is asked before its data, and
// loses that block when the data of a complex argument is first read in separate parts.
#include <cmath>
#include <cstddef>

#include "host/mex.hpp"

extern "C" {

std::size_t __real_mxGetN(const mxArray* a);

// Columns of a (the product of all dimensions after the first), as numel / rows, which Octave
// answers without allocating. For an array without rows Octave counts, after the imaginary
// part of a complex one has been read.
std::size_t __wrap_mxGetN(const mxArray* a) {
    const std::size_t m = mxGetM(a);
    if (m > 0) return mxGetNumberOfElements(a) / m;
    if (mxIsComplex(a) && !mxIsSparse(a)) (void)mxGetPi(a);
    return __real_mxGetN(a);
}

// Drops the imaginary part of a when every imaginary entry is zero (+0.0 or -0.0; a NaN is
// nonzero): a is real to Octave once its imaginary block is detached, and the block, which
// detaching alone would strand, goes back with mxFree.
void mxFreeImagIfZero(mxArray* a) {
    double* pi = mxGetPi(a);
    if (pi == nullptr) return;
    const std::size_t count = mxGetNumberOfElements(a);
    for (std::size_t t = 0; t < count; ++t)
        if (pi[t] != 0.0) return;
    mxSetPi(a, nullptr);
    mxFree(pi);
}

}  // extern "C"
