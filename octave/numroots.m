## -*- texinfo -*-
## @deftypefn  {} {@var{z} =} numroots (@var{M}, @var{E}, @var{tol})
## @deftypefnx {} {[@var{z}, @var{k}] =} numroots (@var{M}, @var{E}, @var{tol})
## Zeros @var{z} and gain @var{k} of a single-input single-output linear system.
##
## The system with n states is given by its system matrix
## @code{@var{M} = [d c; b A]}: d the feedthrough (a scalar), c the output row
## (1-by-n), b the input column (n-by-1) and A the state matrix (n-by-n).  The
## zeros are the roots, and the gain is the leading coefficient, of
##
## @example
## P(s) = det ([d, c; -b, s*I - A])
##      = det (s*I - A) * (d + c * inv (s*I - A) * b)
## @end example
##
## @noindent
## so that the transfer function is
## @code{d + c * inv (s*I - A) * b = k * prod (s - z) / det (s*I - A)}.
##
## Arguments:
##
## @table @var
## @item M
## a square (n+1)-by-(n+1) full matrix of doubles, real or complex, with finite
## entries; n >= 0.
##
## @item E
## the descriptor matrix: empty, or an n-by-n full matrix of doubles with
## finite entries.  It is checked, and a complex @var{E} makes the computation
## run in complex arithmetic, but its values are not used: the zeros are those
## of the system with the identity as descriptor.
##
## @item tol
## the tolerance, a relative threshold between 0 and 1 that decides when the
## feedthrough counts as zero: a real numeric scalar (double, single or
## integer, not complex, not sparse).  Anything else is refused with "The tolerance must be a real
## numeric scalar."; a value outside [0, 1], or NaN, with "Tolerances must be
## values between 0 and 1."  d is negligible when
## @code{abs (d) <= tol * max (abs (b)) * max (abs (c)) / (max (abs (A(:))) + 1)}.
## A negligible d is taken as exactly zero; states are then removed one at a
## time, each one's leading coefficient going into the gain, while the
## feedthrough of the remaining system is zero or below
## @code{tol * max (abs (c))}.  This finds the relative degree of a strictly
## proper system.
##
## Choosing @var{tol}: it is the size, relative to b and c, below which a
## feedthrough or a Markov parameter c*A^k*b is taken for zero.  A value such
## as 1e-8 suits most systems: well above the rounding errors of the
## computation (about 1e-16 relative), well below the coefficients that
## matter.  Larger values discard small but genuine feedthroughs (fewer zeros,
## a different gain); values near rounding level keep feedthroughs that are
## only rounding residue (spurious huge zeros, a tiny gain).
##
## @var{tol} = 0 means that only exact zeros are negligible: an exactly zero
## feedthrough is always removed, whatever @var{tol} is, so a strictly proper
## system given with exact zeros (such as @code{[0 1; 1 -1]}, 1/(s+1)) still
## yields its gain and zeros, while a feedthrough that is zero only up to
## rounding is kept.
##
## Rounding-level pivots: each state removed divides P(s) by a pivot, the
## length of the current input column.  After the first step that column is
## computed, and a pivot no larger than about 1e3 * eps * sqrt (n) * norm (A, "fro")
## (summed over the steps so far) cannot be told from zero.  Such a pivot, like
## an exactly zero one, means that the input does not reach the output: the
## transfer function is zero, and the result is @var{k} = 0 with no zeros.
## The rule compares the pivot with the system's own rounding errors, so it
## does not depend on the scaling of A, b or c; a system that is controllable
## only through couplings near 1e-12 of norm (A, "fro") or below is treated
## as zero.
## @end table
##
## Results:
##
## @table @var
## @item z
## the h zeros (0 <= h <= n) as an h-by-1 column, in the order in which the
## eigenvalue solver returns them; @code{zeros (0, 1)} when there are none.
## Real when all imaginary parts are zero.  Zeros beyond the range of doubles
## come back as Inf.
##
## @item k
## the gain, the leading coefficient of P(s); real when its imaginary part is
## zero.  @var{k} = 0 with no zeros means that the transfer function is zero
## (an exactly zero input, output or feedthrough, or a rounding-level pivot as
## above), unless its gain lies below the smallest subnormal number (below).  Data near the ends of the double range are scaled by powers of two
## inside the computation, so the gain is returned whenever it is
## representable.  A gain whose magnitude lies below the smallest subnormal
## number (about 4.9e-324) cannot be represented: @var{k} is then 0 (or, just
## above, a subnormal number with few significant digits), and the zeros are
## returned all the same.  A gain beyond the largest double is returned as
## Inf.
## @end table
##
## Example:
##
## @example
## @group
## >> M = [1 1; 1 -1];                  # d = 1, c = 1, b = 1, A = -1
## >> [z, k] = numroots (M, [], 1e-8)   # P(s) = s + 2
## z = -2
## k = 1
## >> M = [0.001 100; 100 -1];
## >> [z, k] = numroots (M, [], 1e-8)   # d counts: P(s) = 0.001*s + 10000.001
## z = -1.0000e+07
## k = 1.0000e-03
## >> [z, k] = numroots (M, [], 0.5)    # d negligible: P(s) = 10000
## z = [](0x1)
## k = 10000
## @end group
## @end example
##
## @seealso{schurgate}
## @end deftypefn

## This file carries the help text only: numroots.mex, beside it, takes precedence.
function varargout = numroots (varargin)
  error ("numroots: the compiled plug-in numroots.mex is missing from this folder");
endfunction
