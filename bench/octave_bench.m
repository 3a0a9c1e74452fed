## -*- texinfo -*-
## @deftypefn {} {} octave_bench (@var{outfile}, @var{sizes}, @var{mintime})
## Times numroots (the .mex of the Octave build, found on the path), the control package's
## @code{[z, k] = zero (ss (A, b, c, d))} and @code{eig} in one Octave process, on the same
## random systems, and writes one CSV line per system to @var{outfile}:
##
## @example
## path,kind,n,t_numroots,t_zero,t_eig_abcd,t_eig_a,nz_numroots,nz_zero
## @end example
##
## @noindent
## Times are seconds per call, the median of five batches measured in turn (numroots, zero,
## eig(A - b*c/d), eig(A)), so that a drift of the machine's speed touches all alike; calls
## of 0.2 s or more get three rounds of one call, calls of a second or more one call.
## t_eig_abcd is NaN for strictly proper systems (d = 0); t_zero is NaN (and nz_zero -1) for
## complex systems, which zero () does not take.  Kinds as in the C++ benchmark:
## standard (d = 1), generalized (a small significant d), reldeg1 (d = 0), reldeghigh
## (relative degree n/2).
## @end deftypefn

function octave_bench (outfile, sizes, mintime)
  if (nargin < 2)
    sizes = [2 5 20 100 300 1000];
  endif
  if (nargin < 3)
    mintime = 0.2;
  endif
  pkg load control
  tol = 1e-8;
  fid = fopen (outfile, "w");
  fprintf (fid, "path,kind,n,t_numroots,t_zero,t_eig_abcd,t_eig_a,nz_numroots,nz_zero\n");
  printf ("%-8s %-12s %5s %12s %12s %12s %12s %9s %9s %9s\n", "path", "kind", "n", ...
          "numroots", "zero", "eig(A-bc/d)", "eig(A)", "/zero", "/eig(Abcd)", "/eig(A)");
  kinds = {"standard", "generalized", "reldeg1", "reldeghigh"};
  for iscomplex = [false true]
    for n = sizes
      for k = 1:numel (kinds)
        [A, b, c, d] = make_system (kinds{k}, n, iscomplex, tol, 1000 * n + k + 7 * iscomplex);
        M = [d c; b A];
        E = [];
        ## zero () of the control package drops the imaginary parts of a complex system
        ## (it returns the zeros of the real part), so it is timed on real systems only.
        fns = {@() numroots(M, E, tol)};
        if (! iscomplex)
          S = ss (A, b, c, d);
          fns{end+1} = @() zero_and_gain (S);
        endif
        if (d != 0)
          fns{end+1} = @() eig (A - b*c/d);
        endif
        fns{end+1} = @() eig (A);
        tt = time_calls (fns, mintime);
        t = NaN (1, 4);
        t(1) = tt(1);
        t(4) = tt(end);
        j = 2;
        if (! iscomplex)
          t(2) = tt(j++);
        endif
        if (d != 0)
          t(3) = tt(j);
        endif
        nz = numel (numroots (M, E, tol));
        nzz = -1;
        if (! iscomplex)
          nzz = numel (zero (S));
        endif
        fprintf (fid, "%s,%s,%d,%.6e,%.6e,%.6e,%.6e,%d,%d\n", path_name (iscomplex), ...
                 kinds{k}, n, t, nz, nzz);
        printf ("%-8s %-12s %5d %12.4g %12.4g %12.4g %12.4g %9.3f %9.3f %9.3f\n", ...
                path_name (iscomplex), kinds{k}, n, t, t(1) / t(2), t(1) / t(3), t(1) / t(4));
        fflush (stdout);
      endfor
    endfor
  endfor
  fclose (fid);
endfunction

function s = path_name (iscomplex)
  if (iscomplex)
    s = "complex";
  else
    s = "real";
  endif
endfunction

function [z, k] = zero_and_gain (S)
  [z, k] = zero (S);
endfunction

## Seconds per call of each function: a warm-up call of each, then five rounds in which each
## function runs a batch of calls in turn; the median over the rounds.
function t = time_calls (fns, mintime)
  m = numel (fns);
  reps = ones (1, m);
  first = zeros (1, m);
  for j = 1:m
    tic; fns{j}(); first(j) = toc;
    ## a batch of at least mintime / 5
    reps(j) = max (1, ceil ((mintime / 5) / max (first(j), 1e-7)));
    if (first(j) < mintime / 5)
      tic; for r = 1:reps(j), fns{j}(); endfor
      reps(j) = max (1, ceil (reps(j) * (mintime / 5) / toc));
    endif
  endfor
  ## large calls: fewer rounds of one call each, the warm-up call counting as one
  rounds = 5;
  if (min (first) >= 1)
    rounds = 0;
  elseif (min (first) >= mintime)
    rounds = 2;
  endif
  times = zeros (rounds, m);
  for i = 1:rounds
    for j = 1:m
      tic;
      for r = 1:reps(j)
        fns{j}();
      endfor
      times(i, j) = toc / reps(j);
    endfor
  endfor
  if (rounds <= 2)
    times = [times; first];
  endif
  t = median (times, 1);
endfunction

## A random system of the given kind, seeded; as in the C++ benchmark (other random numbers).
function [A, b, c, d] = make_system (kind, n, iscomplex, tol, seed)
  randn ("state", seed);
  rand ("state", seed);
  cx = @(sz) randn (sz) + iscomplex * 1i * randn (sz);
  s = 1 / sqrt (n * (1 + iscomplex));
  if (strcmp (kind, "reldeghigh"))
    r = max (1, floor (n / 2));
    A = triu (0.1 * s * cx ([n n]));
    A(sub2ind ([n n], 2:n, 1:n-1)) = 0.9 + 0.2 * rand (1, n - 1);
    b = [1; zeros(n - 1, 1)];
    c = cx ([1 n]);
    c(1:r-1) = 0;
    c(r) = 0.9 + 0.2 * rand ();
    for k = 1:2
      v = randn (n, 1);
      H = eye (n) - 2 * (v * v') / (v' * v);
      A = H * A * H;
      b = H * b;
      c = c * H;
    endfor
    d = 0;
  else
    A = s * cx ([n n]);
    b = cx ([n 1]);
    c = cx ([1 n]);
    switch (kind)
      case "standard"
        d = 1;
        if (iscomplex)
          d = (1 + 1i) / sqrt (2);
        endif
      case "generalized"
        na = max (abs (A(:)));
        nb = max (abs (b));
        nc = max (abs (c));
        d = sqrt ((tol * nb * nc / (na + 1)) * (nb * nc / (1000 * na)));
        if (iscomplex)
          d *= 0.6 + 0.8i;
        endif
      otherwise
        d = 0;
    endswitch
  endif
endfunction
