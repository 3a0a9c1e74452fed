## -*- texinfo -*-
## @deftypefn  {} {@var{z} =} zerogain (@var{sys})
## @deftypefnx {} {@var{z} =} zerogain (@var{sys}, @var{tol})
## @deftypefnx {} {[@var{z}, @var{k}] =} zerogain (@dots{})
## Zeros @var{z} and gain @var{k} of a single-input single-output LTI model.
##
## @command{zerogain} takes the state-space data A, b, c, d of @var{sys},
## builds the system matrix @code{@var{M} = [d c; b A]} and returns
## @code{[@var{z}, @var{k}] = numroots (@var{M}, [], @var{tol})}: the zeros and
## the gain of
##
## @example
## P(s) = det (s*I - A) * (d + c * inv (s*I - A) * b),
## @end example
##
## @noindent
## so that the transfer function is
## @code{G(s) = @var{k} * prod (s - @var{z}) / det (s*I - A)}.
## Continuous-time and discrete-time models are treated alike (for a
## discrete-time model read z for s).
##
## @strong{Inputs}
## @table @var
## @item sys
## A single-input single-output @code{ss}, @code{tf} or @code{zpk} model of
## the control package, continuous or discrete time, real or complex.  The
## control package's @code{tf} and @code{zpk} models hold real data only
## (@code{zpk (1i, -1, 1)} keeps a zero at 0, not at 1i), so a complex system
## must come as an @code{ss} model (or as its system matrix @var{M}).
## @code{tf} and @code{zpk} models are converted with the control package's
## own state-space conversion, which gives a minimal realization: factors
## common to numerator and denominator cancel.  An @code{ss} model is taken
## as it stands, so the zeros of a non-minimal realization include its
## uncontrollable and unobservable modes, as those of @code{zero (@var{sys})}
## do.  An improper @code{tf} or @code{zpk} model (numerator degree above
## the denominator's) is refused.
##
## The system matrix has no place for a delay, so a model that carries a
## nonzero delay (@code{InputDelay}, @code{OutputDelay}, @code{IODelay} or
## @code{InternalDelay}, where the control package defines them; version 3.4
## defines none) is refused rather than taken without it.
##
## A descriptor model (@code{dss}, E not the identity) is converted to
## E = I with @code{E \ A} and @code{E \ b} when E is well conditioned,
## @code{rcond (E) >= sqrt (eps)} (about 1.5e-8), so that the conversion
## keeps at least half of the digits of the data; otherwise
## @command{zerogain} refuses the model.
##
## A plain numeric matrix is taken as the system matrix @var{M} itself and
## passed to @command{numroots} unchanged, so @code{zerogain (@var{M},
## @var{tol})} is @code{numroots (@var{M}, [], @var{tol})}.
##
## @item tol
## The tolerance of @command{numroots}: the relative threshold, between 0 and
## 1, below which the feedthrough counts as zero.  Default 0: only what the
## data make zero is taken as zero, a feedthrough d that is exactly zero and
## a feedthrough that the deflation forms at the rounding level of its own
## steps (a Markov parameter that a change of coordinates has left as
## rounding noise, about eps times the size of c); every zero that the data
## define is kept, the sampling zeros of a model sampled with a small
## interval and a zero far beyond A such as the -1e17 of
## @code{ss (0, 1, 1, 1e-17)} among them.  A positive @var{tol} also drops a
## small but true feedthrough, with its zero: it compares d with
## @code{tol * max (abs (b)) * max (abs (c)) / (max (abs (A(:))) + 1)}
## (and the Markov parameters of a strictly proper system with
## @code{tol * max (abs (c))}) after @command{numroots} has balanced the state
## units of the system by an exact similarity, so the same system in other
## state units gives the same decision.  So @code{zerogain (ss (-1, 1e6, 1e6,
## 1))} gives the zero -1 - 1e12, and @code{zerogain (ss (-1, 1e6, 1e6, 1),
## 1e-8)} has no finite zero (d = 1 is below 1e-8 * 1e6 * 1e6 / 2).
## @end table
##
## @strong{Outputs}
## @table @var
## @item z
## The h zeros (0 <= h <= n, n the number of states) as an h-by-1 column;
## @code{zeros (0, 1)} when there are none.  Real when all imaginary parts
## are zero.
## @item k
## The gain: the leading coefficient of P(s), that is, the gain of the
## zero-pole-gain form @code{G(s) = @var{k} * prod (s - @var{z}) / prod (s - p)}
## with p the n eigenvalues of A (of @code{E \ A} for a descriptor model).
## @var{k} = 0 means that the transfer function is zero, and @var{z} is then
## empty.
## @end table
##
## @strong{Beside @code{zero}}
## Measured on the same inputs with control 3.4.0 (figures in the project's
## accuracy report): @command{zerogain} is right on complex systems, where
## @code{zero (sys)} gets 195 of 696 zero counts wrong and errs by order 1;
## it keeps the zero count of strictly proper systems of relative degree 3
## in other state units (0 wrong against 4 of 112 for @code{zero}) and behind
## changes of coordinates of condition up to 1e4 (0 wrong against 13 of 240);
## at the default it keeps the sampling zeros of sampled-data models
## (@code{c2d} of orders 2 to 8 down to dt = 1e-5/norm (A, inf): 0 of 60
## wrong, @code{zero} drops them in 7); it
## returns zeros far beyond A, such as the -1e17 of
## @code{ss (0, 1, 1, 1e-17)}, to full accuracy (all 48 of a test set within
## 1e-13 relative, where @code{zero} drops 17 and misses 29); and on real data
## it takes 0.58 to 0.71 of @code{zero}'s time at n = 100 and 0.19 to 0.63 at
## n = 1000, about as long (0.98 to 1.03) where the feedthrough is small against
## c*b (the project's performance report).
##
## @strong{Errors}
## @table @asis
## @item @qcode{"zerogain: SYS has 2 outputs and 3 inputs, but zerogain takes a single-input single-output model; pick the channel from input j to output i with zerogain (sys(i, j))"}
## @var{sys} is not single-input single-output (the sizes are those of
## @var{sys}).
## @item @qcode{"zerogain: the descriptor matrix E of SYS is singular or ill-conditioned (rcond (E) = 0, below sqrt (eps)): it cannot be converted to E = I without losing the answer; zero (sys) works on the descriptor pencil directly"}
## @var{sys} is a descriptor model whose E fails the test above; the message
## gives rcond (E).
## @item @qcode{"zerogain: SYS is an improper transfer function: its numerator has degree 2, above the degree 1 of its denominator; zerogain takes proper models only"}
## @var{sys} is an improper @code{tf} or @code{zpk} model (the degrees are
## those of @var{sys}).
## @item @qcode{"zerogain: SYS has a nonzero input delay (InputDelay = 0.5), which the system matrix M = [d c; b A] cannot hold; set InputDelay to 0 for the zeros and gain of the delay-free part"}
## @var{sys} carries a delay (the kind and its value are those of @var{sys}).
## @item @qcode{"zerogain: SYS must be an ss, tf or zpk model, or a numeric system matrix M = [d c; b A]; got cell"}
## anything else: an @code{frd} model, a cell, a struct, a string, a logical
## array; the message names its class.
## @end table
##
## @noindent
## Errors in @var{M} and @var{tol} are those of @command{numroots}, with its
## name in front (@qcode{"numroots: Tolerances must be values between 0 and 1."}).
##
## @strong{Examples}
##
## @example
## @group
## >> pkg load control
## >> sys = ss ([-1 0; 0 -2], [1; 1], [1 1], 0);   # G(s) = (2*s + 3) / ((s + 1)*(s + 2))
## >> [z, k] = zerogain (sys)
## z = -1.5000
## k = 2
## >> [z, k] = zerogain (tf ([1 3 2], [1 12 47 60]))   # (s + 1)*(s + 2) / ...
## z =
##
##   -2
##   -1
##
## k = 1.0000
## @end group
## @end example
##
## @seealso{zero, tzero, numroots}
## @end deftypefn

function [z, k] = zerogain (sys, tol = 0)

  if (nargin < 1)
    print_usage ();
  endif

  if (isa (sys, "ss") || isa (sys, "tf") || isa (sys, "zpk"))
    [ny, nu] = size (sys);
    if (ny != 1 || nu != 1)
      error (["zerogain: SYS has %s and %s, but zerogain takes a " ...
              "single-input single-output model; pick the channel from " ...
              "input j to output i with zerogain (sys(i, j))"],
             counted (ny, "output"), counted (nu, "input"));
    endif
    refuse_delays (sys);
    if (isa (sys, "tf"))  # zpk models are tf models too
      [num, den] = tfdata (sys, "v");
      if (numel (num) > numel (den))
        error (["zerogain: SYS is an improper transfer function: its numerator " ...
                "has degree %d, above the degree %d of its denominator; zerogain " ...
                "takes proper models only"], numel (num) - 1, numel (den) - 1);
      endif
    endif
    [A, b, c, d, E] = dssdata (sys, []);
    if (! isempty (E) && ! isequal (E, eye (rows (A))))
      ## E \ A and E \ b lose about log10 (1 / rcond (E)) digits: at most half of
      ## them at this bound.  A NaN rcond fails the test too.
      r = rcond (E);
      if (! (r >= sqrt (eps)))
        error (["zerogain: the descriptor matrix E of SYS is singular or " ...
                "ill-conditioned (rcond (E) = %g, below sqrt (eps)): it cannot " ...
                "be converted to E = I without losing the answer; zero (sys) " ...
                "works on the descriptor pencil directly"], r);
      endif
      A = E \ A;
      b = E \ b;
    endif
    M = [d c; b A];
  elseif (isnumeric (sys))
    M = sys;
  else
    error (["zerogain: SYS must be an ss, tf or zpk model, or a numeric " ...
            "system matrix M = [d c; b A]; got %s"], class (sys));
  endif

  [z, k] = numroots (M, [], tol);

endfunction

## Refuses a model with a nonzero delay of any kind that the control package
## defines (an unknown property name is a kind it does not define).
function refuse_delays (sys)
  kinds = {"InputDelay", "input delay"; "OutputDelay", "output delay";
           "IODelay", "input-output delay"; "InternalDelay", "internal delay"};
  for i = 1:rows (kinds)
    try
      delay = get (sys, kinds{i, 1});
    catch
      continue;
    end_try_catch
    if (! (isnumeric (delay) && all (delay(:) == 0)))
      if (isnumeric (delay))
        value = mat2str (delay);
      else
        value = ["a " class(delay)];
      endif
      error (["zerogain: SYS has a nonzero %s (%s = %s), which the system " ...
              "matrix M = [d c; b A] cannot hold; set %s to 0 for the zeros " ...
              "and gain of the delay-free part"], kinds{i, 2}, kinds{i, 1},
             value, kinds{i, 1});
    endif
  endfor
endfunction

## "1 output", "2 outputs"
function text = counted (n, noun)
  text = sprintf ("%d %s", n, noun);
  if (n != 1)
    text(end+1) = "s";
  endif
endfunction

%!shared cases
%! pkg load control
%! ## Each row: model, zeros, gain. G(s) (or G(z)) is given for each.
%! cases = {
%!   ## (s + 1)*(s + 2) / ((s + 3)*(s + 4)*(s + 5))
%!   tf([1 3 2], [1 12 47 60]),                           [-2; -1],          1
%!   ## 1/(s + 1) + 1/(s + 2) = (2*s + 3) / ((s + 1)*(s + 2))
%!   ss([-1 0; 0 -2], [1; 1], [1 1], 0),                  -1.5,              2
%!   zpk([-1 -3], [-2 -4 -5], 3),                         [-3; -1],          3
%!   ## common factors cancel in the conversion of tf and zpk models
%!   tf([1 3 2], [1 4 3]),                                -2,                1
%!   zpk(-1, [-1 -4], 3),                                 zeros(0, 1),       3
%!   ## static gains, and the zero model
%!   ss(5),                                               zeros(0, 1),       5
%!   tf(0),                                               zeros(0, 1),       0
%!   ## discrete time: 1 + 1/(z - 0.5) - 1/(z - 0.2), zeros of z^2 - 0.7*z + 0.4
%!   ss([0.5 0; 0 0.2], [1; 1], [1 -1], 1, 0.1),          complex(0.35, [-1; 1]*sqrt(0.2775)), 1
%!   tf([2 -1], [1 -0.1 0.2], 1),                         0.5,               2
%!   ## complex data: s + 2 - i, and a constant 2i
%!   ss(-1+1i, 1, 1, 1),                                  -2+1i,             1
%!   ss(-1+1i, 2i, 1, 0),                                 zeros(0, 1),       2i
%!   ## descriptor models: 1/(2*s + 1) + 1/(s + 2) = 1.5*(s + 1) / ((s + 0.5)*(s + 2))
%!   dss([-1 0; 0 -2], [1; 1], [1 1], 0, [2 0; 0 1]),     -1,                1.5
%!   ## c * inv (s*E - A) * b with E = [1 1; 0 1]: (s + 3) / ((s + 1)*(s + 2))
%!   dss([-1 0; 0 -2], [1; 1], [1 1], 0, [1 1; 0 1]),     -3,                1
%! };

%!test
%! ## Known zeros and gains of each kind of model.
%! for t = 1:rows (cases)
%!   [sys, zref, kref] = cases{t, :};
%!   try
%!     [z, k] = zerogain (sys);
%!     assert (size (z), size (zref));
%!     [~, i] = sortrows ([real(z), imag(z)]);
%!     [~, j] = sortrows ([real(zref), imag(zref)]);
%!     assert (z(i), zref(j), 1e-12);
%!     assert (k, kref, 1e-12);
%!     assert ([isreal(z), isreal(k)], [isreal(zref), isreal(kref)]);
%!   catch err
%!     error ("case %d (%s): %s", t, class (sys), err.message);
%!   end_try_catch
%! endfor

%!test
%! ## The issue's own example: the zeros -1, -2 and the gain 1, one result or two.
%! [z, k] = zerogain (tf ([1 3 2], [1 12 47 60]));
%! assert (sort (z), [-2; -1], 1e-12);
%! assert (k, 1, 1e-12);
%! assert (sort (zerogain (tf ([1 3 2], [1 12 47 60]))), [-2; -1], 1e-12);

%!test
%! ## An ss model is M = [d c; b A] with its data as they stand, bit for bit, and so is a
%! ## descriptor model whose E is the identity; the tolerance is passed on.
%! randn ("state", 11);
%! A = randn (6);  b = randn (6, 1);  c = randn (1, 6);  d = randn ();
%! [z0, k0] = numroots ([d c; b A], [], 0);
%! [z, k] = zerogain (ss (A, b, c, d));
%! assert (isequal (z, z0) && isequal (k, k0));
%! [z, k] = zerogain (dss (A, b, c, d, eye (6)));
%! assert (isequal (z, z0) && isequal (k, k0));
%! [z0, k0] = numroots ([d c; b A], [], 0.5);
%! [z, k] = zerogain (ss (A, b, c, d), 0.5);
%! assert (isequal (z, z0) && isequal (k, k0));
%! ## the feedthrough 0.001 counts at the default tolerance, not at 0.5
%! sys = ss (-1, 100, 100, 0.001);
%! [z, k] = zerogain (sys);
%! assert ([z, k], [-(1e7 + 1), 0.001], -1e-8);
%! [z, k] = zerogain (sys, 0.5);
%! assert (size (z), [0, 1]);
%! assert (k, 1e4, -1e-12);
%! ## the feedthrough 1e-5 is 1e-9 of c*b: kept at the default, with its zero far beyond A;
%! ## dropped below tol 1e-8, not below 1e-9
%! M = [1e-5 100; 100 -1];
%! [z, k] = zerogain (ss (-1, 100, 100, 1e-5));
%! assert ([z, k], [-(1e9 + 1), 1e-5], -1e-14);
%! [z8, k8] = zerogain (ss (-1, 100, 100, 1e-5), 1e-8);
%! [z0, k0] = numroots (M, [], 1e-8);
%! assert (isequal (z8, z0) && isequal (k8, k0));
%! assert (size (z8), [0, 1]);
%! [z9, k9] = numroots (M, [], 1e-9);
%! assert (numel (z9), 1);

%!test
%! ## A numeric matrix is the system matrix itself: zerogain (M, tol) is numroots (M, [], tol),
%! ## refusals included.
%! for M = {[1 1; 1 -1], [0.001 100; 100 -1], [1 1; 1 -1+1i], 5, [0 1 1; 1 -1 0; 1 0 -2]}
%!   [z0, k0] = numroots (M{1}, [], 0);
%!   [z, k] = zerogain (M{1});
%!   assert (isequal (z, z0) && isequal (k, k0));
%!   [z0, k0] = numroots (M{1}, [], 0.5);
%!   [z, k] = zerogain (M{1}, 0.5);
%!   assert (isequal (z, z0) && isequal (k, k0));
%! endfor
%!error <^numroots: A matrix must be square\.$> zerogain (ones (2, 3))
%!error <^numroots: The system matrix must be a full matrix of doubles\.$> zerogain (int8 (1))
%!error <^numroots: All matrices must have finite entries$> zerogain ([1 NaN; 1 -1])
%!error <^numroots: Tolerances must be values between 0 and 1\.$> zerogain ([1 1; 1 -1], 2)
%!error <^numroots: Tolerances must be values between 0 and 1\.$> zerogain (ss (-1, 1, 1, 1), -1)

%!function assert_same_zeros (z, zref, rtol, label)
%!  ## every zero of zref matched by its own zero of z, nearest first, with
%!  ## |z - zref| <= rtol * max (1, |zref|)
%!  if (numel (z) != numel (zref))
%!    error ("%s: %d zeros, expected %d", label, numel (z), numel (zref));
%!  endif
%!  free = true (size (z));
%!  for i = 1:numel (zref)
%!    dist = abs (z - zref(i));
%!    dist(! free) = Inf;
%!    [err, j] = min (dist);
%!    if (err > rtol * max (1, abs (zref(i))))
%!      error ("%s: zero %s matched by %s", label, num2str (zref(i)), num2str (z(j)));
%!    endif
%!    free(j) = false;
%!  endfor
%!endfunction

%!test
%! ## Random real models, against the control package's zero (): ss models with and without
%! ## feedthrough, the same system as a tf and a zpk model, and as a descriptor model with a
%! ## well-conditioned E (E*A, E*b: the same transfer function).
%! randn ("state", 12);
%! for n = [1 2 3 5 8]
%!   for trial = 1:4
%!     A = randn (n) - 2 * eye (n);  b = randn (n, 1);  c = randn (1, n);
%!     d = (trial > 2) * randn ();
%!     label = sprintf ("n=%d trial %d", n, trial);
%!     sys = ss (A, b, c, d);
%!     [zref, kref] = zero (sys);
%!     [z, k] = zerogain (sys);
%!     assert_same_zeros (z, zref, 1e-9, ["ss " label]);
%!     assert (k, kref, -1e-8);
%!     if (n <= 5)
%!       [z, k] = zerogain (tf (sys));
%!       assert_same_zeros (z, zref, 1e-6, ["tf " label]);
%!       assert (k, kref, -1e-6);
%!       [z, k] = zerogain (zpk (sys));
%!       assert_same_zeros (z, zref, 1e-6, ["zpk " label]);
%!       assert (k, kref, -1e-6);
%!     endif
%!     [Q, ~] = qr (randn (n));
%!     E = Q * diag (1 + rand (n, 1));
%!     [z, k] = zerogain (dss (E * A, E * b, c, d, E));
%!     assert_same_zeros (z, zref, 1e-8, ["dss " label]);
%!     assert (k, kref, -1e-8);
%!   endfor
%! endfor

## A multi-input or multi-output model: the sizes, and how to pick one channel.
%!error <^zerogain: SYS has 2 outputs and 2 inputs, but zerogain takes a single-input single-output model; pick the channel from input j to output i with zerogain \(sys\(i, j\)\)$>
%! zerogain (ss (-eye (2), eye (2), eye (2), zeros (2)))
%!error <^zerogain: SYS has 1 output and 3 inputs, but> zerogain (ss (-1, [1 2 3], 1, 0))
%!error <^zerogain: SYS has 2 outputs and 1 input, but> zerogain (tf ({1; 2}, {[1 1]; [1 2]}))
%!error <^zerogain: SYS has 1 output and 0 inputs, but> zerogain (ss (-1, zeros (1, 0), 1, zeros (1, 0)))
%!test
%! sys = ss ([-1 0; 0 -2], [1 0; 0 1], [1 1; 0 1], [0 0; 1 0]);
%! for i = 1:2
%!   for j = 1:2
%!     [z, k] = zerogain (sys(i, j));
%!     [zref, kref] = zero (sys(i, j));
%!     assert_same_zeros (z, zref, 1e-12, sprintf ("channel (%d, %d)", i, j));
%!     assert (k, kref, -1e-12);
%!   endfor
%! endfor

## A descriptor model whose E cannot be inverted safely, an improper tf model among them.
%!error <^zerogain: the descriptor matrix E of SYS is singular or ill-conditioned \(rcond \(E\) = 0, below sqrt \(eps\)\): it cannot be converted to E = I without losing the answer; zero \(sys\) works on the descriptor pencil directly$>
%! zerogain (dss ([-1 0; 0 -2], [1; 1], [1 1], 0, [1 0; 0 0]))
%!error <rcond \(E\) = 1e-10, below sqrt \(eps\)> zerogain (dss ([-1 0; 0 -2], [1; 1], [1 1], 0, diag ([1 1e-10])))
%!error <rcond \(E\) = 1e-08, below sqrt \(eps\)> zerogain (dss ([-1 0; 0 -2], [1; 1], [1 1], 0, diag ([1 1e-8])))

## An improper tf or zpk model, named so (its E would be singular).
%!error <^zerogain: SYS is an improper transfer function: its numerator has degree 2, above the degree 1 of its denominator; zerogain takes proper models only$> zerogain (tf ([1 0 0], [1 1]))
%!error <numerator has degree 1, above the degree 0 of its denominator> zerogain (tf ([1 1], 2))
%!error <numerator has degree 2, above the degree 1 of its denominator> zerogain (zpk ([-1 -2], -3, 1))
%!error <numerator has degree 1, above the degree 0 of its denominator> zerogain (tf ([1 -0.5], 1, 0.1))

## A model with a delay. The control package 3.4 defines no delay properties, so the model
## here is a stand-in class: an ss model whose get answers one delay property.
%!test
%! dir = tempname ();
%! mkdir (fullfile (dir, "@delayedmodel"));
%! files = {"delayedmodel.m", ["function obj = delayedmodel (sys, name, value)\n" ...
%!                             "  obj = class (struct (\"name\", name, \"value\", value), " ...
%!                             "\"delayedmodel\", sys);\nendfunction\n"];
%!          "get.m", ["function v = get (obj, key)\n" ...
%!                    "  if (strcmpi (key, obj.name))\n    v = obj.value;\n" ...
%!                    "  else\n    v = get (obj.ss, key);\n  endif\nendfunction\n"]};
%! for i = 1:rows (files)
%!   fid = fopen (fullfile (dir, "@delayedmodel", files{i, 1}), "w");
%!   fputs (fid, sprintf (files{i, 2}));
%!   fclose (fid);
%! endfor
%! addpath (dir);
%! unwind_protect
%!   kinds = {"InputDelay", "input delay", 0.5; "OutputDelay", "output delay", 2;
%!            "IODelay", "input-output delay", 1e-3; "InternalDelay", "internal delay", [0; 3]};
%!   for i = 1:rows (kinds)
%!     [name, kind, value] = kinds{i, :};
%!     sys = delayedmodel (ss (-1, 1, 1, 2), name, value);
%!     msg = "";
%!     try
%!       zerogain (sys);
%!     catch err
%!       msg = err.message;
%!     end_try_catch
%!     assert (msg, sprintf (["zerogain: SYS has a nonzero %s (%s = %s), which the " ...
%!                            "system matrix M = [d c; b A] cannot hold; set %s to 0 " ...
%!                            "for the zeros and gain of the delay-free part"],
%!                           kind, name, mat2str (value), name));
%!   endfor
%!   ## a NaN delay is not zero; a zero delay is no delay: (2*s + 3) / (s + 1)
%!   fail ("zerogain (delayedmodel (ss (-1, 1, 1, 2), 'InputDelay', NaN))", "InputDelay = NaN");
%!   [z, k] = zerogain (delayedmodel (ss (-1, 1, 1, 2), "InternalDelay", [0 0]));
%!   assert ([z, k], [-1.5, 2], 1e-15);
%! unwind_protect_cleanup
%!   rmpath (dir);
%!   confirm_recursive_rmdir (false, "local");
%!   rmdir (dir, "s");
%! end_unwind_protect

## Anything else, and the counts of arguments and results.
%!error <^zerogain: SYS must be an ss, tf or zpk model, or a numeric system matrix M = \[d c; b A\]; got cell$> zerogain ({1})
%!error <; got struct$> zerogain (struct ("a", 1))
%!error <; got char$> zerogain ("[1 1; 1 -1]")
%!error <; got logical$> zerogain (true)
%!error <; got frd$> zerogain (frd (ss (-1, 1, 1, 1), [1 2]))
%!error <Invalid call to zerogain> zerogain ()
%!error <called with too many inputs> zerogain (1, 0.5, 0)
%!error <called with too many outputs> [z, k, x] = zerogain (1)

## At the default the far zero of a small feedthrough is there, to rounding; a tolerance that
## finds the feedthrough negligible takes the zero with it.
%!test
%! pkg load control
%! [z, k] = zerogain (ss (-1, 1e6, 1e6, 1));
%! assert (z, -1 - 1e12, -4 * eps);
%! assert (k, 1, -4 * eps);
%! [z, k] = zerogain (ss (-1, 1e6, 1e6, 1), 1e-8);
%! assert (size (z), [0 1]);
%! assert (k, 1e12, -4 * eps);
%! [z, k] = zerogain (ss (0, 1, 1, 1e-17));
%! assert (z, -1e17, -4 * eps);

## The same system in other state units: the same zeros and gain.
%!test
%! pkg load control
%! A = diag ([-1 -2 -3]);  b = [1; 1; 1];  c = [1 1 1];
%! T = diag (2 .^ [0 30 -30]);
%! [z, k] = zerogain (ss (T \ A * T, T \ b, c * T, 0), 1e-8);
%! assert (sort (z), sort ([-2 - 1/sqrt(3); -2 + 1/sqrt(3)]), -1e-14);
%! assert (k, 3, -1e-14);
