// The two Cholesky-factor Lyapunov solvers on a small complex Schur form:
//   continuous time  A^H*X + X*A + B^H*B = 0       (every Re a(i,i) < 0)
//   discrete time    A^H*X*A - X + B^H*B = 0       (every |a(i,i)| < 1)
// Each returns U, upper triangular with a real diagonal, with X = U^H*U. The program checks
// both residuals and exits 1 when one is not small.
#include <cstdlib>
#include <vector>

#include "example_util.hpp"
#include "numroots/kernels.hpp"

int main() {
    const int n = 4, m = 2;
    using C = std::complex<double>;

    // An upper triangular A (zero below the diagonal), stable in continuous time; A/4 then
    // has its eigenvalues inside the unit circle.
    Matrix A(n, n);
    const C diag[n] = {C(-1.0, 2.0), C(-0.5, 0.0), C(-2.0, -1.0), C(-0.25, 0.5)};
    for (int j = 0; j < n; ++j) {
        A(j, j) = diag[j];
        for (int i = 0; i < j; ++i) A(i, j) = C(0.3 * (i + 1), -0.2 * j);
    }
    Matrix B(m, n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i) B(i, j) = C(1.0 + i - 0.5 * j, 0.25 * (i + j));

    bool ok = true;

    {  // Continuous time. B is overwritten (columns 2..n), so the solver gets a copy.
        Matrix Bw = B, U(n, n);  // U must be zero on entry
        std::vector<numroots::cplx> work(numroots::lyapunovContinuousWorkSize(n));
        int info = -1;
        numroots::lyapunovFactorContinuous(n, m, A.ptr(), Bw.ptr(), U.ptr(), work.data(), &info);
        const Matrix X = adjoint(U) * U;
        const Matrix Q = adjoint(B) * B;
        const double res = norm(adjoint(A) * X + X * A + Q) / (2 * norm(A) * norm(X) + norm(Q));
        ok &= report("continuous:  A^H*X + X*A + B^H*B = 0", info, res);
    }

    {  // Discrete time, with A/4. B is consumed.
        const Matrix Ad = scaled(0.25, A);
        Matrix Bw = B, U(n, n);
        std::vector<numroots::cplx> work(numroots::lyapunovDiscreteWorkSize(n));
        int info = -1;
        numroots::lyapunovFactorDiscrete(n, m, Ad.data.data(), Bw.ptr(), U.ptr(), work.data(),
                                         &info);
        const Matrix X = adjoint(U) * U;
        const Matrix Q = adjoint(B) * B;
        const double res = norm(adjoint(Ad) * X * Ad - X + Q) /
                           (norm(Ad) * norm(Ad) * norm(X) + norm(X) + norm(Q));
        ok &= report("discrete:    A^H*X*A - X + B^H*B = 0", info, res);
    }

    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
