// schurgate: checks that its first argument is a finite square matrix of doubles and returns
// without results.  schurgate(A [, x, y]).
#include "host/mex.hpp"
#include "support/host_matrix.hpp"

extern "C" void mexFunction(int nlhs, mxArray* /*plhs*/[], int nrhs, const mxArray* prhs[]) {
    if (nrhs > 3) mexErrMsgTxt("Too many inputs");
    if (nlhs > 3) mexErrMsgTxt("Too many outputs");
    if (nrhs < 1) mexErrMsgTxt("One input required: a square matrix of doubles.");
    const mxArray* A = prhs[0];
    // A sparse array holds only its nonzeros, so it cannot be read as a full matrix.
    if (!mxIsDouble(A) || mxIsSparse(A) || mxGetM(A) != mxGetN(A))
        mexErrMsgTxt("A must be a square matrix of doubles");
    if (!allEntriesFinite(A)) mexErrMsgTxt("All matrices must have finite entries");
}
