## -*- texinfo -*-
## @deftypefn  {} {@var{U} =} zdlyapchol (@var{A}, @var{B})
## @deftypefnx {} {[@var{U}, @var{scale}] =} zdlyapchol (@var{A}, @var{B})
## @deftypefnx {} {[@var{U}, @var{scale}, @var{cond}] =} zdlyapchol (@var{A}, @var{B})
## Cholesky factor of the solution of a discrete-time Lyapunov equation, for
## real or complex data.
##
## @example
## A*U'*U*A' - U'*U + B*B' = 0
## @end example
##
## @noindent
## @var{U} is upper triangular with a real nonnegative diagonal, and
## @code{X = U'*U} is the solution.  The equation, the triangle and the
## argument order are those of @command{dlyapchol} of the control package,
## which takes real data only; @command{zdlyapchol} takes complex @var{A} and
## @var{B} as well.
##
## @strong{Inputs}
## @table @var
## @item A
## An n-by-n full matrix of doubles, real or complex, whose eigenvalues all
## have a modulus below 1.
## @item B
## An n-by-m full matrix of doubles, real or complex (any m, also 0).
## @end table
##
## @strong{Outputs}
## @table @var
## @item U
## n-by-n, upper triangular; real when @var{A} and @var{B} are both real.
## @item scale
## 1, or a power of two below 1 when the factor of the equation as given
## would overflow: @var{U} is then the factor of
## @code{A*U'*U*A' - U'*U + scale^2*B*B' = 0}, as for @command{lyapchol}'s
## SLICOT routine.  With one output such a call is an error.
## @item cond
## An estimate of the condition number of the Lyapunov operator on the
## balanced A, ||L||*||inv(L)|| in the 1-norm (LAPACK's xLACN2 estimation on
## the Schur form, ||L|| taken as 2*norm (A, "fro"), or norm (A, "fro")^2 + 1
## in discrete time).
## @end table
##
## @strong{Accuracy}
## @var{A} is first balanced by a diagonal similarity of powers of two (undone
## exactly on @var{U}), so that the same equation in other state units,
## @code{D\A*D} and @code{D\B} with @var{D} diagonal, gives @code{U/D} to
## working accuracy, for scalings from 1e-100 to 1e100; data
## near the ends of the double range is scaled by powers of two as well.  An
## eigenvalue within a rounding-level margin of the stability boundary
## (16*eps/2 times the Frobenius norm of the balanced @var{A}) counts as on it:
## a rotation or a skew-symmetric @var{A} is refused, not solved into a huge
## factor.  A warning (id @qcode{"numroots:illConditioned"}) says when the
## estimate @var{cond} exceeds 1/eps, so that @var{U} may have no correct
## digit.  The estimate costs 40 to 100% of the solve (n = 300 and 600); it is
## skipped when that warning is off and @var{cond} is not asked for:
## @code{warning ("off", "numroots:illConditioned")}.
##
## @strong{Algorithm}
## @var{A} is reduced to complex Schur form (a real @var{A} through its real
## Schur form), the transformed equation is solved by Hammarling's method in
## its discrete-time form, and the factor is rotated back and brought to upper
## triangular form by a QR factorization.  Real @var{A} and @var{B} are solved
## in real arithmetic on the real Schur form, with its 2-by-2 blocks.
##
## @strong{Errors}
## @table @asis
## @item @qcode{"zdlyapchol: A must be stable: every eigenvalue needs a modulus below 1 @dots{}"}
## an eigenvalue of @var{A} (of its computed Schur form) has a modulus of 1 or
## more, or one below 1 by no more than the rounding-level margin.
## @item @qcode{"zdlyapchol: The factor U overflows; [U, scale] = zdlyapchol (A, B) @dots{}"}
## the factor is not representable and only @var{U} was asked for.
## @item @qcode{"zdlyapchol: A must be square."}, @qcode{"zdlyapchol: B must have as many rows as A."}
## the sizes do not fit.
## @item @qcode{"zdlyapchol: A must be a full numeric matrix of doubles."}
## (or B) a sparse, single, integer, logical or char argument, a cell, a struct.
## @item @qcode{"zdlyapchol: A and B must have finite entries."}
## an Inf or a NaN in @var{A} or @var{B}.
## @item @qcode{"zdlyapchol: the generalized equation @dots{} (argument E) is not supported; @dots{}"}
## a third argument: the descriptor form of @command{dlyapchol} is not offered.
## @end table
##
## @strong{Example}
##
## @example
## @group
## >> A = [0.5i, 1; 0, -0.3];  B = [1; 1i];
## >> U = zdlyapchol (A, B);
## >> norm (A*U'*U*A' - U'*U + B*B')   # about 1e-16
## @end group
## @end example
##
## @seealso{zlyapchol, dlyapchol, dlyap}
## @end deftypefn

## The function is the plug-in zdlyapchol.mex beside this file; this file holds its help
## text and its tests.

%!function r = zdlyapchol_residual (A, B, U)
%!  X = U' * U;
%!  r = norm (A*X*A' - X + B*B', "fro") / ((norm (A, "fro")^2 + 1)*norm (X, "fro") + norm (B, "fro")^2);
%!endfunction

## Real data: the same factor as dlyapchol (both have a nonnegative diagonal).
%!test
%! if (isempty (pkg ("list", "control")))
%!   return;
%! endif
%! pkg load control
%! randn ("seed", 21);
%! for n = [1 2 5 20]
%!   A = 0.5 * randn (n) / sqrt (n);  B = randn (n, 3);
%!   U = zdlyapchol (A, B);
%!   assert (isreal (U));
%!   assert (U, triu (U));
%!   assert (U, dlyapchol (A, B), 1e-10 * norm (U, "fro"));
%! endfor

## Complex data: the residual, and X against the Kronecker form of the equation.
%!test
%! randn ("seed", 22);
%! for n = [1 3 10 25]
%!   A = 0.6 * (randn (n) + 1i*randn (n)) / sqrt (2*n);
%!   B = randn (n, 2) + 1i*randn (n, 2);
%!   U = zdlyapchol (A, B);
%!   assert (U, triu (U));
%!   assert (imag (diag (U)), zeros (n, 1));
%!   assert (all (real (diag (U)) >= 0));
%!   assert (zdlyapchol_residual (A, B, U) < 100 * eps);
%!   X = reshape ((eye (n^2) - kron (conj (A), A)) \ reshape (B*B', [], 1), n, n);
%!   assert (U'*U, X, 1e-10 * norm (X, "fro"));
%! endfor

## A complex B with a real A, a B with more columns than A has rows, an empty B.
%!test
%! A = [0.5 2 0; 0 -0.3 1; 0 0 0.1i];
%! B = [1 1i 2 0 1; 0 1 1 1i 0; 1 0 0 1 2];
%! U = zdlyapchol (A, B);
%! assert (zdlyapchol_residual (A, B, U) < 100 * eps);
%! assert (zdlyapchol (A, zeros (3, 0)), zeros (3));
%! assert (zdlyapchol ([], zeros (0, 2)), zeros (0, 0));

## Bad input.
%!error <A must be square> zdlyapchol (ones (2, 3), ones (2, 1))
%!error <B must have as many rows as A> zdlyapchol (0.5 * eye (2), ones (3, 1))
%!error <A must be a full numeric matrix of doubles> zdlyapchol ("ab", ones (1, 1))
%!error <B must be a full numeric matrix of doubles> zdlyapchol (0.5 * eye (2), int8 ([1; 1]))
%!error <finite entries> zdlyapchol ([0.5 NaN; 0 0.5], [1; 1])
%!error <A must be stable> zdlyapchol ([2 0; 0 0.5], [1; 1])
%!error <A must be stable> zdlyapchol (eye (2), [1; 1])
%!error <A must be stable> zdlyapchol ([1i 0; 0 0.5], [1; 1])
%!error <argument E\) is not supported> zdlyapchol (0.5 * eye (2), [1; 1], eye (2))
%!error <Two inputs required> zdlyapchol (0.5 * eye (2))
%!error <Too many outputs> [a, b, c, d] = zdlyapchol (0.5 * eye (2), [1; 1])
%!error <A must be square> zdlyapchol (0.5 * ones (2, 2, 2), [1; 1])

## On the unit circle by construction, off it by rounding in the computed Schur form (a
## factor of norm 4.75e7 with no error before the margin): refused.
%!error <A must be stable> zdlyapchol ([0 1; -1 0], [1; 1])
%!error <A must be stable> zdlyapchol ([0 -1; 1 0], [1; 1])
%!error <A must be stable> zdlyapchol ([0 2; -0.5 0], [1; 1])
%!error <A must be stable> zdlyapchol (1i * [0 1; -1 0], [1; 1])
%!error <A must be stable> zdlyapchol ([0.9573317032962414-0.28899136641760964i 0.3; 0 0.5], [1; 1])
%!test
%! c = cos (0.6);  s = sin (0.6);
%! [Q, ~] = qr ([1 2 0 1; 0 1 3 1; 2 0 1 1; 1 1 1 0]);
%! A = Q * [c -s 0 0; s c 0 0; 0 0 0.5 0; 0 0 0 -0.3] * Q';
%! try
%!   zdlyapchol (A, ones (4, 1));
%!   message = "no error";
%! catch err
%!   message = err.message;
%! end_try_catch
%! assert (! isempty (strfind (message, "A must be stable")));

## Large B: the exact factor, and a scale where it would overflow.
%!test
%! U = zdlyapchol (0.5 * eye (2), 1e300 * [1; 1]);
%! assert (U, 1e300 / sqrt (0.75) * [1 1; 0 0], 1e-14 * 1e300);
%! [U, scale] = zdlyapchol (0.999 * eye (2), 1e307 * [1; 1]);
%! assert (scale < 1 && scale > 0);
%! assert (log2 (U(1, :)) - log2 (scale), (log2 (1e307) - log2 (1 - 0.999^2) / 2) * [1 1], 1e-12);
%!error <factor U overflows> zdlyapchol (0.999 * eye (2), 1e307 * [1; 1])

## Graded data: the same equation in units from 1e-100 to 1e100 gives U/D.
%!test
%! randn ("seed", 23);
%! for n = [4 9]
%!   A0 = 0.5 * (randn (n) + 1i * randn (n)) / sqrt (2*n);  B0 = randn (n, 2);
%!   D = diag (10 .^ linspace (-100, 100, n));
%!   U0 = zdlyapchol (A0, B0);
%!   [U, scale] = zdlyapchol (D \ A0 * D, D \ B0);
%!   assert (scale, 1);
%!   assert (U * D, U0, 1e-12 * norm (U0, "fro"));
%! endfor
