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
## Results: none.  When @var{A} passes, the call returns quietly; otherwise it
## ends with an error:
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
