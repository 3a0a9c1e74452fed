// A consumer with names of its own beside the library's: a global type cplx, global functions
// scaledIdentity, conjCopy, conjTransposeInPlace and isZeroBlock with the very signatures of
// helpers that the archive carries, and a global solveTriangularSylvester that wraps the
// kernel; and global workSize, utPythag and utImax, names that the zeros function's phases use
// inside the archive (where they are local to its one object). The library declares everything in
// namespace numroots and keeps its helpers in an internal namespace, so this program compiles,
// links (no "multiple definition") and calls its own functions and the library's side by side. It
// exits 1 when a result is wrong.
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "numroots/kernels.hpp"
#include "numroots/zeros.hpp"

// The program's own complex type, unrelated to numroots::cplx.
struct cplx {
    double re, im;
};

static int ownHelperCalls = 0;

void scaledIdentity(int n, const std::complex<double>* alpha, std::complex<double>* out) {
    ++ownHelperCalls;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) out[i + j * n] = i == j ? *alpha : 0.0;
}
void conjCopy(int n, const std::complex<double>* x, int incx, std::complex<double>* y, int incy) {
    ++ownHelperCalls;
    for (int t = 0; t < n; ++t) y[t * incy] = std::conj(x[t * incx]);
}
void conjTransposeInPlace(int, std::complex<double>*) { ++ownHelperCalls; }
bool isZeroBlock(int, int, const double*, int) {
    ++ownHelperCalls;
    return false;
}

// Names of the zeros function's internals, with the very signatures, returning nonsense.
int workSize(int) {
    ++ownHelperCalls;
    return -1;
}
extern "C" double utPythag(double, double) { return -1.0; }
extern "C" int utImax(int, int) { return -1; }

// The program's own entry point of the same name as the kernel: it solves A*X + s*X = C
// (B = I) for a 2 x 2 triangular A and reports the status.
int solveTriangularSylvester(const std::complex<double>* A, int s, std::complex<double>* C) {
    const int m = 2, n = 2;
    std::vector<std::complex<double>> B(4);
    const std::complex<double> one(1.0, 0.0);
    scaledIdentity(n, &one, B.data());
    std::vector<numroots::cplx> work(numroots::sylvesterWorkSize(m, n));
    int info = -1;
    numroots::solveTriangularSylvester(m, n, s, A, B.data(), C, work.data(), &info);
    return info;
}

int main() {
    // A = [2 1; 0 3], s = 1, X = [1 2; 3 4]: C = A*X + X = [6 10; 12 16] (column-major below).
    const std::complex<double> A[4] = {2.0, 0.0, 1.0, 3.0};
    std::complex<double> C[4] = {6.0, 12.0, 10.0, 16.0};
    const double X[4] = {1.0, 3.0, 2.0, 4.0};
    const int info = solveTriangularSylvester(A, 1, C);
    double err = 0.0;
    for (int k = 0; k < 4; ++k) err += std::abs(C[k] - X[k]);

    std::complex<double> w[2] = {{1.0, 2.0}, {3.0, -4.0}};
    conjCopy(2, w, 1, w, 1);
    const cplx own = {w[1].real(), w[1].imag()};

    // The library's zeros of (2s + 3)/((s + 1)(s + 2)) beside the program's workSize.
    const double a[4] = {-1.0, 0.0, 0.0, -2.0}, bc[2] = {1.0, 1.0};
    std::complex<double> z[2], gain;
    int nz = 0, zinfo = -1;
    numroots::systemZeros(2, a, 2, bc, 1, bc, 1, 0.0, 1e-8, z, &nz, &gain, &zinfo);
    const bool zerosOk = zinfo == 0 && nz == 1 && std::abs(z[0] + 1.5) < 1e-14 && gain == 2.0 &&
                         workSize(2) == -1 && utPythag(3, 4) == -1.0 && utImax(1, 2) == -1;

    const bool ok = info == 0 && err < 1e-14 && own.re == 3.0 && own.im == 4.0 &&
                    ownHelperCalls == 3 && zerosOk;
    std::printf("own names:   status %d, error %.1e, own helpers called %d times: %s\n", info, err,
                ownHelperCalls, ok ? "ok" : "WRONG");
    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
