// A test plug-in that exposes the host operations of host/octave_host.cpp to Octave:
//   [a, wasComplex] = host_probe("freeimag", x)  a complex copy of x after mxFreeImagIfZero,
//                                                and whether it still had an imaginary part
//   [re, im] = host_probe("rdivide", ar, ai, br, bi)
//   r = host_probe("pythag", a, b) | host_probe("isinf", x) | host_probe("imax", a, b)
#include <cstring>

#include "host/mex.hpp"

namespace {

double arg(const mxArray* prhs[], int nrhs, int i) {
    if (i >= nrhs) mexErrMsgTxt("host_probe: missing argument");
    return mxGetScalar(prhs[i]);
}

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    if (nrhs < 1 || !mxIsChar(prhs[0])) mexErrMsgTxt("host_probe: an operation name first");
    char op[16] = {0};
    mxGetString(prhs[0], op, sizeof op);

    if (std::strcmp(op, "freeimag") == 0) {
        if (nrhs != 2 || !mxIsDouble(prhs[1])) mexErrMsgTxt("host_probe: freeimag(x)");
        const mxArray* x = prhs[1];
        const std::size_t m = mxGetM(x), n = mxGetN(x), count = m * n;
        mxArray* a = mxCreateDoubleMatrix(m, n, mxCOMPLEX);
        if (count > 0) {
            std::memcpy(mxGetPr(a), mxGetPr(x), count * sizeof(double));
            if (mxGetPi(x) != nullptr) std::memcpy(mxGetPi(a), mxGetPi(x), count * sizeof(double));
        }
        mxFreeImagIfZero(a);
        plhs[0] = a;
        if (nlhs > 1) plhs[1] = mxCreateDoubleScalar(mxIsComplex(a) ? 1.0 : 0.0);
    } else if (std::strcmp(op, "rdivide") == 0) {
        double re = 0.0, im = 0.0;
        utComplexScalarRdivide(&re, &im, arg(prhs, nrhs, 1), arg(prhs, nrhs, 2), arg(prhs, nrhs, 3),
                               arg(prhs, nrhs, 4));
        plhs[0] = mxCreateDoubleScalar(re);
        if (nlhs > 1) plhs[1] = mxCreateDoubleScalar(im);
    } else if (std::strcmp(op, "pythag") == 0) {
        plhs[0] = mxCreateDoubleScalar(utPythag(arg(prhs, nrhs, 1), arg(prhs, nrhs, 2)));
    } else if (std::strcmp(op, "isinf") == 0) {
        plhs[0] = mxCreateDoubleScalar(utIsInf(arg(prhs, nrhs, 1)) ? 1.0 : 0.0);
    } else if (std::strcmp(op, "imax") == 0) {
        const int a = static_cast<int>(arg(prhs, nrhs, 1));
        const int b = static_cast<int>(arg(prhs, nrhs, 2));
        plhs[0] = mxCreateDoubleScalar(utImax(a, b));
    } else {
        mexErrMsgTxt("host_probe: unknown operation");
    }
}
