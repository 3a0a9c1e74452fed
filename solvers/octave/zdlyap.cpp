// zdlyap (A, Q), zdlyap (A, B, C): X of A*X*A' - X + Q = 0 or A*X*B - X + C = 0, real or complex
// data.
#include "solvers/octave/lyap_gateway.hpp"

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    lyap_gateway::run(lyap_gateway::Time::discrete, nlhs, plhs, nrhs, prhs);
}
