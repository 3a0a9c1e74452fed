// Console printers: a heading "name = ", then one entry per line (vectors) or one matrix row
// per line. Complex entries print as "r+si" or, for a negative imaginary part, "r-|s|i".
#include "schurgate/printers.hpp"

#include <cstddef>

#include "host/mex.hpp"

namespace {

void printComplexEntry(const cplx& v) {
    const double r = v.real(), s = v.imag();
    if (s < 0.0)
        mexPrintf("%6.3e-%6.3ei  ", r, -s);
    else
        mexPrintf("%6.3e+%6.3ei  ", r, s);  // s >= 0, -0.0 or NaN
}

}  // namespace

void printRealVector(int n, const double* x, const char* name) {
    mexPrintf("%s = \n", name);
    for (int i = 0; i < n; ++i) mexPrintf("%6.3e\n", x[i]);
}

void printComplexVector(int n, const cplx* z, const char* name) {
    mexPrintf("%s = \n", name);
    for (int i = 0; i < n; ++i) {
        printComplexEntry(z[i]);
        mexPrintf("\n");
    }
}

void printRealMatrix(int m, int n, const double* a, const char* name) {
    mexPrintf("%s = \n", name);
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < n; ++j) mexPrintf("%6.3e  ", a[i + static_cast<std::ptrdiff_t>(j) * m]);
        mexPrintf("\n");
    }
}

void printComplexMatrix(int m, int n, const cplx* z, const char* name) {
    mexPrintf("%s = \n", name);
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < n; ++j) printComplexEntry(z[i + static_cast<std::ptrdiff_t>(j) * m]);
        mexPrintf("\n");
    }
}
