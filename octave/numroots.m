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
## the tolerance, a relative threshold between 0 and 1 (its first entry is
## read) that decides when the feedthrough counts as zero.  d is negligible
## when
## @code{abs (d) <= tol * max (abs (b)) * max (abs (c)) / (max (abs (A(:))) + 1)}.
## A negligible d is taken as exactly zero; states are then removed one at a
## time, each one's leading coefficient going into the gain, while the
## feedthrough of the remaining system stays below @code{tol * max (abs (c))}.
## This finds the relative degree of a strictly proper system.  With
## @var{tol} = 0 only an exact zero is negligible, and a strictly proper system
## then yields @var{k} = 0 and no zeros; a small positive value such as 1e-8
## suits most systems.
## @end table
##
## Results:
##
## @table @var
## @item z
## the h zeros (0 <= h <= n) as an h-by-1 column, in the order in which the
## eigenvalue solver returns them; @code{zeros (0, 1)} when there are none.
## Real when all imaginary parts are zero.
##
## @item k
## the gain, the leading coefficient of P(s); real when its imaginary part is
## zero.  @var{k} = 0 means that the transfer function is zero, and @var{z} is
## then empty.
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
