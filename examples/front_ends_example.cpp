// The full-matrix front ends on small general matrices, real and complex:
//   continuous time  A^H*X + X*A + B^H*B = 0,  X = U^H*U   (every eigenvalue of A: Re < 0)
//   discrete time    A^H*X*A - X + B^H*B = 0,  X = U^H*U   (every eigenvalue: modulus < 1)
//   Sylvester        A*X*B^H + s*X = C
//   lyapchol's form  A*X + X*A^H + scale^2*B*B^H = 0 (trans 'C', B n x m), with a condition
//                    estimate
//   standard         A*X + X*B = scale*C (scipy's solve_sylvester)
//   lyap's form      A*X + X*A^H + Q = 0, the solution X itself
// Each front end reduces A (and B) to complex Schur form, solves the triangular equation and
// transforms back; U comes back upper triangular. The program checks the residuals and exits 1
// when one is not small.
#include <cstdlib>
#include <vector>

#include "example_util.hpp"
#include "numroots/solvers.hpp"

int main() {
    using C = std::complex<double>;
    bool ok = true;

    {  // Continuous time, complex data, the allocating form (leading dimensions = row counts).
        const int n = 3, m = 2;
        Matrix A(n, n), B(m, n), U(n, n);
        // column by column; by Gershgorin's discs every eigenvalue has Re <= -0.7
        const C a[n * n] = {C(-2, 1),     C(0.3, 0),  C(0, 0),   C(0.5, 0), C(-1.5, 0),
                            C(0.2, -0.1), C(0.25, 0), C(0, 0.5), C(-3, 0)};
        std::copy(a, a + n * n, A.data.begin());
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < m; ++i) B(i, j) = C(1.0 + i - j, 0.5 * j);
        int info = -1;
        numroots::lyapunovFactorContinuousGeneral(n, m, A.ptr(), n, B.ptr(), m, U.ptr(), n, &info);
        const Matrix X = adjoint(U) * U, Q = adjoint(B) * B;
        const double res = norm(adjoint(A) * X + X * A + Q) / (2 * norm(A) * norm(X) + norm(Q));
        ok &= report("continuous:  A^H*X + X*A + B^H*B = 0", info, res);
    }

    {  // Discrete time, real data, the workspace supplied; U comes back real.
        const int n = 3, m = 1;
        const double A[n * n] = {0.5, 0.1, -0.2, 0.3, -0.4, 0.2, 0.0, 0.6, 0.1};
        const double B[m * n] = {1.0, -1.0, 2.0};
        double U[n * n];
        std::vector<C> work(numroots::lyapunovFactorDiscreteGeneralWorkSize(n, m));
        int info = -1;
        numroots::lyapunovFactorDiscreteGeneral(n, m, A, n, B, m, U, n, work.data(), work.size(),
                                                &info);
        Matrix Ac(n, n), Bc(m, n), Uc(n, n);
        for (int t = 0; t < n * n; ++t) Ac.data[t] = A[t], Uc.data[t] = U[t];
        for (int t = 0; t < m * n; ++t) Bc.data[t] = B[t];
        const Matrix X = adjoint(Uc) * Uc, Q = adjoint(Bc) * Bc;
        const double res = norm(adjoint(Ac) * X * Ac - X + Q) /
                           (norm(Ac) * norm(Ac) * norm(X) + norm(X) + norm(Q));
        ok &= report("discrete:    A^H*X*A - X + B^H*B = 0", info, res);
    }

    {  // Sylvester, real data; X overwrites C.
        const int m = 3, n = 2, s = 1;
        const double A[m * m] = {4, 1, 0, -1, 3, 2, 0.5, 0, 5};
        const double B[n * n] = {2, 1, -1, 3};
        double X[m * n] = {1, 2, 3, 4, 5, 6};
        Matrix Ac(m, m), Bc(n, n), Cc(m, n), Xc(m, n);
        for (int t = 0; t < m * m; ++t) Ac.data[t] = A[t];
        for (int t = 0; t < n * n; ++t) Bc.data[t] = B[t];
        for (int t = 0; t < m * n; ++t) Cc.data[t] = X[t];
        int info = -1;
        numroots::solveSylvesterGeneral(m, n, s, A, m, B, n, X, m, &info);
        for (int t = 0; t < m * n; ++t) Xc.data[t] = X[t];
        const Matrix R = Ac * Xc * adjoint(Bc) + scaled(s, Xc) - Cc;
        const double res = norm(R) / (norm(Ac) * norm(Xc) * norm(Bc) + s * norm(Xc));
        ok &= report("Sylvester:   A*X*B^H + s*X = C", info, res);
    }

    {  // lyapchol's orientation, real data: B is n x m, no transposed copies; scale and cond.
        const int n = 3, m = 1;
        const double A[n * n] = {-1, 0.5, 0, 2, -3, 0.25, 0, 1, -2};
        const double B[n * m] = {1, 0, -1};
        double U[n * n], scale = 0.0, cond = 0.0;
        int info = -1;
        numroots::lyapunovFactorContinuousGeneral('C', n, m, A, n, B, n, U, n, &scale, &cond,
                                                  &info);
        Matrix Ac(n, n), Bc(n, m), Uc(n, n);
        for (int t = 0; t < n * n; ++t) Ac.data[t] = A[t], Uc.data[t] = U[t];
        for (int t = 0; t < n * m; ++t) Bc.data[t] = scale * B[t];
        const Matrix X = adjoint(Uc) * Uc, Q = Bc * adjoint(Bc);
        const double res = norm(Ac * X + X * adjoint(Ac) + Q) / (2 * norm(Ac) * norm(X) + norm(Q));
        ok &= report("lyapchol:    A*X + X*A^H + B*B^H = 0", info, res);
        std::printf("             scale %g, condition estimate %.3g\n", scale, cond);
    }

    {  // A*X + X*B = C, complex data; X overwrites C.
        const int m = 2, n = 2;
        Matrix A(m, m), B(n, n), Cm(m, n), X(m, n);
        const C a[m * m] = {C(1, 1), C(0, 0), C(2, 0), C(3, -1)};
        const C b[n * n] = {C(2, 0), C(1, 0), C(0, 1), C(4, 0)};
        std::copy(a, a + m * m, A.data.begin());
        std::copy(b, b + n * n, B.data.begin());
        for (int t = 0; t < m * n; ++t) Cm.data[t] = X.data[t] = C(t + 1, -t);
        double scale = 0.0;
        int info = -1;
        numroots::solveStandardSylvesterGeneral('N', 'N', 1, m, n, A.ptr(), m, B.ptr(), n, X.ptr(),
                                                m, &scale, &info);
        const double res =
            norm(A * X + X * B - scaled(scale, Cm)) / ((norm(A) + norm(B)) * norm(X) + norm(Cm));
        ok &= report("standard:    A*X + X*B = C", info, res);
    }

    {  // lyap (A, Q): A*X + X*A^H + Q = 0 for an indefinite Hermitian Q; X overwrites Q.
        const int n = 2;
        Matrix A(n, n), Q(n, n), X(n, n);
        const C a[n * n] = {C(-1, 2), C(0, 0), C(1, 0), C(-2, 0)};
        const C q[n * n] = {C(2, 0), C(0, -1), C(0, 1), C(-1, 0)};
        std::copy(a, a + n * n, A.data.begin());
        std::copy(q, q + n * n, Q.data.begin());
        X.data = Q.data;
        double scale = 0.0;
        int info = -1;
        numroots::lyapunovSolutionContinuousGeneral('C', n, A.ptr(), n, X.ptr(), n, &scale, &info);
        const double res =
            norm(A * X + X * adjoint(A) + scaled(scale, Q)) / (2 * norm(A) * norm(X) + norm(Q));
        ok &= report("lyap:        A*X + X*A^H + Q = 0", info, res);
    }

    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
