## -*- texinfo -*-
## @deftypefn  {} {@var{X} =} zdlyap (@var{A}, @var{Q})
## @deftypefnx {} {@var{X} =} zdlyap (@var{A}, @var{B}, @var{C})
## Solution of a discrete-time Lyapunov (Stein) or Sylvester equation, for
## real or complex data.
##
## @example
## A*X*A' - X + Q = 0          (zdlyap (A, Q))
## A*X*B - X + C = 0           (zdlyap (A, B, C))
## @end example
##
## @noindent
## The equations and the argument order are those of @command{dlyap} of the
## control package, which takes real data only; @command{zdlyap} takes complex
## data as well.  @var{A} need not be stable and @var{Q} need not be
## semidefinite or even Hermitian: the equation only needs a unique
## solution, that is no eigenvalues p, q of @var{A} with p*conj(q) = 1 (p of
## @var{A} and q of @var{B} with p*q = 1) to working precision.  When @var{Q}
## is exactly Hermitian, @var{X} is.  For the Cholesky factor of a
## semidefinite solution use @command{zdlyapchol}.
##
## @strong{Inputs}
## @table @var
## @item A
## An n-by-n full matrix of doubles, real or complex.
## @item Q
## An n-by-n full matrix of doubles, real or complex.
## @item B, C
## An m-by-m and an n-by-m full matrix of doubles, real or complex.
## @end table
##
## @strong{Output}
## @table @var
## @item X
## n-by-n (n-by-m); real when all inputs are real.
## @end table
##
## @strong{Algorithm}
## Complex Schur forms of @var{A} (and @var{B}); the triangular equation
## S*Y*T' - Y = F is solved by the recursive blocked triangular solver, and
## the solution is transformed back.  @code{zdlyap (A, Q)} first balances
## @var{A} by an exact diagonal similarity of powers of two where that helps,
## and brings X back exactly.
##
## @strong{Errors}
## @table @asis
## @item @qcode{"zdlyap: The equation has no unique solution: @dots{}"}
## a pivot of the Schur forms is zero to working precision.
## @item @qcode{"zdlyap: A must be square."}, @qcode{"zdlyap: Q must be square, of the size of A."}, @qcode{"zdlyap: C must have the rows of A and the columns of B."}
## the sizes do not fit.
## @item @qcode{"zdlyap: A must be a full numeric matrix of doubles."}
## (or Q, B, C) a sparse, single, integer, logical or char argument.
## @item @qcode{"zdlyap: The arguments must have finite entries."}
## an Inf or a NaN.
## @end table
##
## @strong{Examples}
##
## @example
## @group
## >> A = [0.5i, 1; 0, -0.3];  Q = [2 1i; -1i 1];
## >> X = zdlyap (A, Q);
## >> norm (A*X*A' - X + Q)          # about 1e-16
## @end group
## @end example
##
## @seealso{zlyap, zdlyapchol, dlyap}
## @end deftypefn

## The function is the plug-in zdlyap.mex beside this file; this file holds its help text and
## its tests.

## Real data: the same X as dlyap, for the Stein and the Sylvester form, also with an
## unstable A and an indefinite Q.
%!test
%! if (isempty (pkg ("list", "control")))
%!   return;
%! endif
%! pkg load control
%! randn ("seed", 41);
%! for n = [1 2 6 30]
%!   A = 0.5 * randn (n) / sqrt (n);  Q = randn (n);  Q = Q + Q';
%!   X = zdlyap (A, Q);
%!   assert (isreal (X));
%!   assert (X, X');
%!   assert (X, dlyap (A, Q), 1e-10 * norm (X, "fro"));
%!   B = 0.4 * randn (n + 2) / sqrt (n + 2);  C = randn (n, n + 2);
%!   X = zdlyap (A, B, C);
%!   assert (X, dlyap (A, B, C), 1e-10 * norm (X, "fro"));
%!   X = zdlyap (3 * eye (n) + A, Q);
%!   assert (X, dlyap (3 * eye (n) + A, Q), 1e-10 * norm (X, "fro"));
%! endfor

## Complex data: the residuals; a Hermitian Q gives a Hermitian X.
%!test
%! randn ("seed", 42);
%! for n = [1 3 12]
%!   A = 0.6 * (randn (n) + 1i * randn (n)) / sqrt (2*n);
%!   Q = randn (n) + 1i * randn (n);  Q = Q + Q';
%!   X = zdlyap (A, Q);
%!   assert (X, X');
%!   assert (norm (A*X*A' - X + Q, "fro") < 100 * eps * ((norm (A, "fro")^2 + 1) * norm (X, "fro") + norm (Q, "fro")));
%!   B = 0.5 * (randn (2) + 1i * randn (2)) / 2;  C = randn (n, 2) + 1i * randn (n, 2);
%!   X = zdlyap (A, B, C);
%!   assert (norm (A*X*B - X + C, "fro") < 100 * eps * ((norm (A, "fro") * norm (B, "fro") + 1) * norm (X, "fro") + norm (C, "fro")));
%! endfor
%!assert (zdlyap (zeros (0), zeros (0)), zeros (0))

## Bad input.
%!error <no unique solution> zdlyap ([0 1; -1 0], eye (2))
%!error <no unique solution> zdlyap ([2 0; 0 3], [0.5 0; 0 4], ones (2))
%!error <A must be square> zdlyap (ones (2, 3), ones (2))
%!error <Q must be square> zdlyap (0.5 * eye (2), ones (2, 3))
%!error <C must have the rows of A> zdlyap (0.5 * eye (2), eye (3), ones (3, 2))
%!error <B must be a full numeric matrix> zdlyap (eye (2), int8 (eye (2)), eye (2))
%!error <finite entries> zdlyap (0.5 * eye (2), [1 Inf; 0 1])
%!error <argument E\) is not supported> zdlyap (eye (2), eye (2), [], eye (2))
%!error <Two or three inputs> zdlyap (eye (2))
