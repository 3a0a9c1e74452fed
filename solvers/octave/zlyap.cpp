// zlyap (A, Q), zlyap (A, B, C): X of A*X + X*A' + Q = 0 or A*X + X*B + C = 0, real or complex
// data.
#include "solvers/octave/lyap_gateway.hpp"

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    lyap_gateway::run(lyap_gateway::Time::continuous, nlhs, plhs, nrhs, prhs);
}
