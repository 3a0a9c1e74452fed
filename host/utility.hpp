// The host's utility operations (complex magnitude and division, infinity test, integer
// maximum). Declared apart from the array and MEX operations so that the computing code can
// use them without seeing a host type: only host/ and the gateways include host/mex.hpp.
#pragma once

extern "C" {

// sqrt(a^2 + b^2) without overflow or underflow in the squares.
double utPythag(double a, double b);
// True for +Inf and -Inf.
bool utIsInf(double x);
// (re + i*im) := (ar + i*ai) / (br + i*bi).
void utComplexScalarRdivide(double* re, double* im, double ar, double ai, double br, double bi);
int utImax(int a, int b);

}  // extern "C"
