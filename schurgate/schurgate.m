## -*- texinfo -*-
## @deftypefn  {} {} schurgate (@var{A})
## @deftypefnx {} {} schurgate (@var{A}, @var{x})
## @deftypefnx {} {} schurgate (@var{A}, @var{x}, @var{y})
## Check that @var{A} is a finite square matrix of doubles.
##
## Arguments: @var{A}, a square full matrix of doubles, real or complex, of any
## order (0-by-0 included), with finite entries.  A second and a third argument
## are accepted and not examined.
##
## Results: none.  When @var{A} passes, the call returns quietly and sets no
## @code{ans}.  Requested results are refused by Octave itself once the call
## has returned, since the plug-in fills none of them:
##
## @example
## @group
## >> x = schurgate (eye (2))
## error: value on right hand side of assignment is undefined
## >> [a, b, c] = schurgate (eye (2))
## error: element number 1 undefined in return list
## @end group
## @end example
##
## @noindent
## Asking for more than three results is the plug-in's own error (below).  A
## call whose checks fail ends with an error:
##
## @table @asis
## @item @qcode{"Too many inputs"}
## more than three arguments.
##
## @item @qcode{"Too many outputs"}
## more than three results requested.
##
## @item @qcode{"A must be a square matrix of doubles"}
## @var{A} is not square, or not a full matrix of doubles (single, integer,
## logical, character and sparse arrays are refused).
##
## @item @qcode{"All matrices must have finite entries"}
## a real or imaginary part of @var{A} is Inf or NaN.
## @end table
##
## Example:
##
## @example
## @group
## >> schurgate (magic (3))
## >> schurgate ([1 2 3; 4 5 6])
## error: schurgate: A must be a square matrix of doubles
## @end group
## @end example
##
## @seealso{numroots}
## @end deftypefn

## This file carries the help text only: schurgate.mex, beside it, takes precedence.
function varargout = schurgate (varargin)
  error ("schurgate: the compiled plug-in schurgate.mex is missing from this folder");
endfunction

## Argument checks: the exact messages (after Octave's function-name prefix) and their order.

## Counts: arguments before results.
%!error <^schurgate: Too many inputs$> schurgate (1, 2, 3, 4)
%!error <^schurgate: Too many inputs$> [a, b, c, d] = schurgate (1, 2, 3, 4)
%!error <^schurgate: Too many outputs$> [a, b, c, d] = schurgate (1)
%!error <^schurgate: One input required: a square matrix of doubles\.$> schurgate ()

## A must be a square full matrix of doubles.
%!error <^schurgate: A must be a square matrix of doubles$> schurgate (ones (2, 3))
%!error <^schurgate: A must be a square matrix of doubles$> schurgate (zeros (0, 1))
%!error <^schurgate: A must be a square matrix of doubles$> schurgate (single (eye (2)))
%!error <^schurgate: A must be a square matrix of doubles$> schurgate (int16 (eye (2)))
%!error <^schurgate: A must be a square matrix of doubles$> schurgate (true (2))
%!error <^schurgate: A must be a square matrix of doubles$> schurgate ("a")
%!error <^schurgate: A must be a square matrix of doubles$> schurgate (sparse (eye (2)))
%!error <^schurgate: A must be a square matrix of doubles$> schurgate ({1})

## Finite entries, real and imaginary parts; the shape is tested first.
%!error <^schurgate: All matrices must have finite entries$> schurgate ([1 NaN; 0 1])
%!error <^schurgate: All matrices must have finite entries$> schurgate (Inf)
%!error <^schurgate: All matrices must have finite entries$> schurgate (complex (eye (2), [0 0; -Inf 0]))
%!error <^schurgate: A must be a square matrix of doubles$> schurgate ([1 Inf 1])

## Passing calls return nothing: no ans is set, and a requested result is Octave's own error,
## as the help text shows.
%!test
%! clear ans;
%! schurgate (zeros (0, 0));
%! schurgate (magic (4));
%! schurgate (complex (eye (2), 1));
%! schurgate (eye (2), Inf, "not examined");
%! schurgate (eye (2), ones (5, 7));
%! assert (! exist ("ans", "var"));
%!error <^value on right hand side of assignment is undefined$> x = schurgate (eye (2))
%!error <^element number 1 undefined in return list$> [a, b, c] = schurgate (eye (2))
%!error <^element number 1 undefined in return list$> [a, b] = schurgate (eye (2), 1, 2)
