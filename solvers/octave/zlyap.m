## -*- texinfo -*-
## @deftypefn  {} {@var{X} =} zlyap (@var{A}, @var{Q})
## @deftypefnx {} {@var{X} =} zlyap (@var{A}, @var{B}, @var{C})
## Solution of a continuous-time Lyapunov or Sylvester equation, for real or
## complex data.
##
## @example
## A*X + X*A' + Q = 0          (zlyap (A, Q))
## A*X + X*B + C = 0           (zlyap (A, B, C))
## @end example
##
## @noindent
## The equations and the argument order are those of @command{lyap} of the
## control package, which takes real data only; @command{zlyap} takes complex
## data as well.  @var{A} need not be stable and @var{Q} need not be
## semidefinite or even Hermitian: the equation only needs a unique
## solution, that is no eigenvalue of @var{A} (of @var{B}) equal to minus the
## conjugate of another eigenvalue of @var{A} (minus an eigenvalue of @var{A})
## to working precision.  When @var{Q} is exactly Hermitian, @var{X} is.  For
## the Cholesky factor of a semidefinite solution use @command{zlyapchol}.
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
## Schur forms of @var{A} (and @var{B}): real ones in real arithmetic when
## all inputs are real, else complex; the triangular (for real data
## quasi-triangular) equation is solved by a recursive blocked solver of
## LAPACK's xTRSYL equation (for @code{zlyap (A, Q)} on the Schur form of
## @var{A} alone), and the solution is transformed back.  @code{zlyap (A, Q)}
## first balances @var{A} by an exact diagonal similarity of powers of two D
## where that helps, and brings X back exactly, so that graded state units
## give X in those units.
##
## @strong{Errors}
## @table @asis
## @item @qcode{"zlyap: The equation has no unique solution: @dots{}"}
## a pivot of the Schur forms is zero to working precision (16*eps/2 times
## the norms of the Schur forms).
## @item @qcode{"zlyap: A must be square."}, @qcode{"zlyap: Q must be square, of the size of A."}, @qcode{"zlyap: C must have the rows of A and the columns of B."}
## the sizes do not fit.
## @item @qcode{"zlyap: A must be a full numeric matrix of doubles."}
## (or Q, B, C) a sparse, single, integer, logical or char argument.
## @item @qcode{"zlyap: The arguments must have finite entries."}
## an Inf or a NaN.
## @end table
##
## @strong{Examples}
##
## @example
## @group
## >> A = [-1+2i, 1; 0, -2];  Q = [2 1i; -1i 1];
## >> X = zlyap (A, Q);
## >> norm (A*X + X*A' + Q)          # about 1e-16
## >> B = [1 2; 3 4];  C = [1 0; 2i 1];
## >> X = zlyap (A, B, C);           # A*X + X*B + C = 0
## >> norm (A*X + X*B + C)           # about 1e-15
## @end group
## @end example
##
## @seealso{zdlyap, zlyapchol, lyap}
## @end deftypefn

## The function is the plug-in zlyap.mex beside this file; this file holds its help text and
## its tests.

## Real data: the same X as lyap, for the Lyapunov and the Sylvester form, also with an
## unstable A and an indefinite Q.
%!test
%! if (isempty (pkg ("list", "control")))
%!   return;
%! endif
%! pkg load control
%! randn ("seed", 31);
%! for n = [1 2 6 30]
%!   A = randn (n) - (n + 1) * eye (n);  Q = randn (n);  Q = Q + Q';
%!   X = zlyap (A, Q);
%!   assert (isreal (X));
%!   assert (X, X');
%!   assert (X, lyap (A, Q), 1e-10 * norm (X, "fro"));
%!   X = zlyap (-A, Q);
%!   assert (X, lyap (-A, Q), 1e-10 * norm (X, "fro"));
%!   B = randn (n + 2) + 2 * (n + 2) * eye (n + 2);  C = randn (n, n + 2);
%!   X = zlyap (A + 2 * (n + 1) * eye (n), B, C);
%!   assert (X, lyap (A + 2 * (n + 1) * eye (n), B, C), 1e-10 * norm (X, "fro"));
%! endfor

## Complex data: the residuals; a Hermitian Q gives a Hermitian X.
%!test
%! randn ("seed", 32);
%! for n = [1 3 12]
%!   A = (randn (n) + 1i * randn (n)) / sqrt (n) - 2 * eye (n);
%!   Q = randn (n) + 1i * randn (n);  Q = Q + Q';
%!   X = zlyap (A, Q);
%!   assert (X, X');
%!   assert (norm (A*X + X*A' + Q, "fro") < 100 * eps * (2*norm (A, "fro") * norm (X, "fro") + norm (Q, "fro")));
%!   B = (randn (2) + 1i * randn (2)) - 3 * eye (2);  C = randn (n, 2) + 1i * randn (n, 2);
%!   X = zlyap (A, B, C);
%!   assert (norm (A*X + X*B + C, "fro") < 100 * eps * ((norm (A, "fro") + norm (B, "fro")) * norm (X, "fro") + norm (C, "fro")));
%! endfor
%!assert (zlyap (zeros (0), zeros (0)), zeros (0))

## Bad input.
%!error <no unique solution> zlyap ([0 1; -1 0], eye (2))
%!error <no unique solution> zlyap ([1 0; 0 2], [-1 0; 0 -3], ones (2))
%!error <A must be square> zlyap (ones (2, 3), ones (2))
%!error <Q must be square> zlyap (-eye (2), ones (2, 3))
%!error <Q must be square> zlyap (-eye (2), ones (3))
%!error <B must be square> zlyap (-eye (2), ones (2, 3), ones (2, 3))
%!error <C must have the rows of A> zlyap (-eye (2), -eye (3), ones (3, 2))
%!error <Q must be a full numeric matrix> zlyap (-eye (2), single (eye (2)))
%!error <A must be a full numeric matrix> zlyap ("ab", 1)
%!error <finite entries> zlyap (-eye (2), [1 NaN; NaN 1])
%!error <argument E\) is not supported> zlyap (-eye (2), eye (2), [], eye (2))
%!error <Two or three inputs> zlyap (-eye (2))
%!error <Too many outputs> [a, b] = zlyap (-eye (2), eye (2))
