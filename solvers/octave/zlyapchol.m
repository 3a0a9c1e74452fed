## -*- texinfo -*-
## @deftypefn  {} {@var{U} =} zlyapchol (@var{A}, @var{B})
## @deftypefnx {} {[@var{U}, @var{scale}] =} zlyapchol (@var{A}, @var{B})
## @deftypefnx {} {[@var{U}, @var{scale}, @var{cond}] =} zlyapchol (@var{A}, @var{B})
## Cholesky factor of the solution of a continuous-time Lyapunov equation, for
## real or complex data.
##
## @example
## A*U'*U + U'*U*A' + B*B' = 0
## @end example
##
## @noindent
## @var{U} is upper triangular with a real nonnegative diagonal, and
## @code{X = U'*U} is the solution.  The equation, the triangle and the
## argument order are those of @command{lyapchol} of the control package,
## which takes real data only; @command{zlyapchol} takes complex @var{A} and
## @var{B} as well.
##
## @strong{Inputs}
## @table @var
## @item A
## An n-by-n full matrix of doubles, real or complex, whose eigenvalues all
## have negative real parts.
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
## @code{A*U'*U + U'*U*A' + scale^2*B*B' = 0}, as for @command{lyapchol}'s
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
## Schur form), the transformed equation is solved by a recursive block form
## of Hammarling's method (never forming X), and the factor is rotated back
## and brought to upper triangular form by a QR factorization.  Real @var{A}
## and @var{B} are solved in real arithmetic on the real Schur form, with its
## 2-by-2 blocks.
##
## @strong{Errors}
## @table @asis
## @item @qcode{"zlyapchol: A must be stable: every eigenvalue needs a negative real part @dots{}"}
## an eigenvalue of @var{A} (of its computed Schur form) has a real part of
## 0 or more, or one below 0 by no more than the rounding-level margin.
## @item @qcode{"zlyapchol: The factor U overflows; [U, scale] = zlyapchol (A, B) @dots{}"}
## the factor is not representable and only @var{U} was asked for.
## @item @qcode{"zlyapchol: A must be square."}, @qcode{"zlyapchol: B must have as many rows as A."}
## the sizes do not fit.
## @item @qcode{"zlyapchol: A must be a full numeric matrix of doubles."}
## (or B) a sparse, single, integer, logical or char argument, a cell, a struct.
## @item @qcode{"zlyapchol: A and B must have finite entries."}
## an Inf or a NaN in @var{A} or @var{B}.
## @item @qcode{"zlyapchol: the generalized equation @dots{} (argument E) is not supported; @dots{}"}
## a third argument: the descriptor form of @command{lyapchol} is not offered.
## @end table
##
## @strong{Example}
##
## @example
## @group
## >> A = [-1+2i, 1; 0, -2];  B = [1; 1i];
## >> U = zlyapchol (A, B);
## >> norm (A*U'*U + U'*U*A' + B*B')   # about 1e-16
## @end group
## @end example
##
## @seealso{zdlyapchol, lyapchol, lyap}
## @end deftypefn

## The function is the plug-in zlyapchol.mex beside this file; this file holds its help
## text and its tests.

%!function r = zlyapchol_residual (A, B, U)
%!  X = U' * U;
%!  r = norm (A*X + X*A' + B*B', "fro") / (2*norm (A, "fro")*norm (X, "fro") + norm (B, "fro")^2);
%!endfunction

## Real data: the same factor as lyapchol (both have a nonnegative diagonal).
%!test
%! if (isempty (pkg ("list", "control")))
%!   return;
%! endif
%! pkg load control
%! randn ("seed", 11);
%! for n = [1 2 5 20]
%!   A = randn (n) - (n + 1) * eye (n);  B = randn (n, 3);
%!   U = zlyapchol (A, B);
%!   assert (isreal (U));
%!   assert (U, triu (U));
%!   assert (U, lyapchol (A, B), 1e-10 * norm (U, "fro"));
%! endfor

## Complex data: the residual, and X against Octave's own Sylvester solver.
%!test
%! randn ("seed", 12);
%! for n = [1 3 10 40]
%!   A = (randn (n) + 1i*randn (n)) / sqrt (n) - 2*eye (n);
%!   B = randn (n, 2) + 1i*randn (n, 2);
%!   U = zlyapchol (A, B);
%!   assert (U, triu (U));
%!   assert (imag (diag (U)), zeros (n, 1));
%!   assert (all (real (diag (U)) >= 0));
%!   assert (zlyapchol_residual (A, B, U) < 100 * eps);
%!   X = sylvester (A, A', -B*B');
%!   assert (U'*U, X, 1e-10 * norm (X, "fro"));
%! endfor

## A complex B with a real A, a B with more columns than A has rows, an empty B.
%!test
%! A = [-1 2 0; 0 -3 1; 0 0 -0.5];
%! B = [1 1i 2 0 1; 0 1 1 1i 0; 1 0 0 1 2];
%! U = zlyapchol (A, B);
%! assert (zlyapchol_residual (A, B, U) < 100 * eps);
%! assert (zlyapchol (A, zeros (3, 0)), zeros (3));
%! assert (zlyapchol ([], zeros (0, 2)), zeros (0, 0));

## Bad input.
%!error <A must be square> zlyapchol (ones (2, 3), ones (2, 1))
%!error <B must have as many rows as A> zlyapchol (-eye (2), ones (3, 1))
%!error <A must be a full numeric matrix of doubles> zlyapchol ("ab", ones (1, 1))
%!error <A must be a full numeric matrix of doubles> zlyapchol ({-1}, 1)
%!error <B must be a full numeric matrix of doubles> zlyapchol (-eye (2), single ([1; 1]))
%!error <A must be a full numeric matrix of doubles> zlyapchol (-speye (2), [1; 1])
%!error <finite entries> zlyapchol ([-1 NaN; 0 -1], [1; 1])
%!error <finite entries> zlyapchol (-eye (2), [Inf; 1])
%!error <A must be stable> zlyapchol ([1 0; 0 -1], [1; 1])
%!error <A must be stable> zlyapchol ([0 1; -1 0] * 0, [1; 1])
%!error <A must be stable> zlyapchol ([-1+1i 0; 0 2i], [1; 1])
%!error <argument E\) is not supported> zlyapchol (-eye (2), [1; 1], eye (2))
%!error <Two inputs required> zlyapchol (-eye (2))
%!error <Too many outputs> [a, b, c, d] = zlyapchol (-eye (2), [1; 1])
%!error <A must be square> zlyapchol (-ones (2, 2, 2), [1; 1])
%!error <B must have as many rows as A> zlyapchol (-eye (2), ones (2, 1, 2))

## On the boundary by construction, off it by rounding in the computed Schur form: refused.
%!error <A must be stable> zlyapchol ([0 1; -1 0], [1; 1])
%!error <A must be stable> zlyapchol (1i * [0 1; 1 0], [1; 1])

## Near the ends of the range: the exact factor (no longer NaN), and a scale where U would
## overflow; with one output that is an error.
%!test
%! U = zlyapchol (-1e155 * eye (2), 1e155 * [1; 1]);
%! assert (U, sqrt (1e155 / 2) * [1 1; 0 0], 1e-14 * 1e78);
%! [U, scale] = zlyapchol (-1e-300 * eye (2), 1e300 * [1; 1]);
%! assert (scale < 1 && scale > 0);
%! assert (log2 (U(1, :)) - log2 (scale), (log2 (1e300) - log2 (2e-300) / 2) * [1 1], 1e-12);
%!error <factor U overflows> zlyapchol (-1e-300 * eye (2), 1e300 * [1; 1])

## Graded data: the same equation in units from 1e-100 to 1e100 gives U/D.
%!test
%! randn ("seed", 13);
%! for n = [4 9]
%!   A0 = randn (n) + 1i * randn (n) - 2 * sqrt (n) * eye (n);  B0 = randn (n, 2);
%!   D = diag (10 .^ linspace (-100, 100, n));
%!   U0 = zlyapchol (A0, B0);
%!   [U, scale] = zlyapchol (D \ A0 * D, D \ B0);
%!   assert (scale, 1);
%!   assert (U * D, U0, 1e-12 * norm (U0, "fro"));
%! endfor

## A far from normal (the separation of A and -A' about 1e-12 of its norm): solved, with the
## warning.
%!warning <ill-conditioned> zlyapchol ([-1 1e6; 0 -1], [1; 1]);
%!test
%! [~, ~, c] = zlyapchol ([-1 0; 0 -2], [1; 1]);
%! assert (c > 1 && c < 10);
%! state = warning ("off", "numroots:illConditioned");
%! unwind_protect
%!   [~, ~, c] = zlyapchol ([-1 1e6; 0 -1], [1; 1]);
%!   assert (c > 1 / eps);
%!   lastwarn ("");
%!   zlyapchol ([-1 1e6; 0 -1], [1; 1]);
%!   assert (lastwarn (), "");
%! unwind_protect_cleanup
%!   warning (state);
%! end_unwind_protect
