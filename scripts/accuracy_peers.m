## Accuracy of numroots beside two peers on systems whose zeros are known.
##
##   octave-cli --no-gui --norc scripts/accuracy_peers.m MEXDIR [TRIALS]
##
## Each system of order n (1..12) and relative degree r is built as a realisation of
## k * prod (s - z) / prod (s - p) (controllable canonical form, hidden behind a random
## orthogonal or unitary similarity). Compared on the same input:
##   numroots   [z, k] = numroots ([d c; b A], [], tol)
##   zero       [z, k] = zero (ss (A, b, c, d)) of the control package
##   pencil     the finite generalized eigenvalues of the Rosenbrock pencil
##              ([A b; c d], blkdiag (I, 0)), by eig (S, E)
## The error of a method is the largest distance of a known zero to the nearest computed
## one, relative to 1 + |z|; a method that reports the wrong number of zeros is counted apart
## (its error then does not enter the row). Columns: the largest error of each method over
## the row's trials; worst/worst, numroots' largest error over the better peer's largest;
## per-system, the largest ratio on one system where numroots and a peer both found every
## zero; the wrong counts of numroots/zero/pencil.

args = argv ();
if (numel (args) < 1)
  error ("usage: accuracy_peers.m MEXDIR [TRIALS]");
endif
addpath (args{1});
trials = 20;
if (numel (args) >= 2)
  trials = str2double (args{2});
endif
pkg load control
rand ("seed", 1); randn ("seed", 1);

tol = 1e-10;
function e = zero_error (known, got)
  if (numel (known) == 0)
    e = 0;
    return;
  endif
  e = 0;
  for t = 1:numel (known)
    e = max (e, min (abs (got - known(t))) / (1 + abs (known(t))));
  endfor
endfunction

function [A, b, c, d] = realise (k, zz, pp, cplx)
  n = numel (pp);
  den = poly (pp);                      # monic, degree n
  num = k * poly (zz);                  # degree n - r
  num = [zeros(1, n + 1 - numel (num)), num];
  d = num(1);
  rem = num(2:end) - d * den(2:end);    # strictly proper part, degree < n
  A = [zeros(n - 1, 1), eye(n - 1); -fliplr(den(2:end))];
  b = [zeros(n - 1, 1); 1];
  c = fliplr (rem);
  if (cplx)
    [Q, ~] = qr (randn (n) + 1i * randn (n));
  else
    [Q, ~] = qr (randn (n));
  endif
  A = Q' * A * Q; b = Q' * b; c = c * Q;
endfunction

names = {"numroots", "zero", "pencil"};
printf ("%-8s %-4s %-4s %-7s %10s %10s %10s %9s %9s %s\n", "data", "n", "r", "trials", ...
        names{:}, "worst/worst", "per-system", "wrong counts");
worst_ratio = 0; worst_row = 0;
for cplx = [false, true]
  for n = [1, 2, 4, 6, 8, 10, 12]
    for r = unique ([0, min(1, n), min(2, n), floor(n / 2), n])
      errs = zeros (trials, 3); wrong = zeros (1, 3);
      for t = 1:trials
        h = n - r;
        if (cplx)
          zz = -0.3 - 2 * rand (h, 1) + 2i * (rand (h, 1) - 0.5);
          pp = -0.5 - 2 * rand (n, 1) + 2i * (rand (n, 1) - 0.5);
          k = 1 + rand () + 1i * rand ();
        else
          zz = -0.3 - 2 * rand (h, 1);
          m = floor (h / 2);                 # some conjugate pairs
          if (m > 0)
            zz(1:2:2*m) = -0.5 - rand (m, 1) + 1i * (0.5 + rand (m, 1));
            zz(2:2:2*m) = conj (zz(1:2:2*m));
          endif
          pp = -0.5 - 2 * rand (n, 1);
          k = 1 + rand ();
        endif
        [A, b, c, d] = realise (k, zz, pp, cplx);
        got = cell (1, 3);
        got{1} = numroots ([d, c; b, A], [], tol);
        got{2} = zero (ss (A, b, c, d));
        S = [A, b; c, d]; E = blkdiag (eye (n), 0);
        ev = eig (S, E);
        got{3} = ev(isfinite (ev));
        for j = 1:3
          if (numel (got{j}) != h)
            wrong(j) += 1;
            errs(t, j) = NaN;
          else
            errs(t, j) = zero_error (zz, got{j}(:));
          endif
        endfor
      endfor
      e = max (errs, [], 1);           # NaN ignored: errors where the count was right
      ## the ratio over the trials where numroots and at least one peer found every zero
      ratios = [];
      for t = 1:trials
        peer = min (errs(t, 2:3));     # NaN only when both peers miscounted
        if (! isnan (errs(t, 1)) && ! isnan (peer))
          ratios(end + 1) = errs(t, 1) / max (peer, eps);
        endif
      endfor
      ratio = NaN;
      if (! isempty (ratios))
        ratio = max (ratios);
        worst_ratio = max (worst_ratio, ratio);
      endif
      kind = "real"; if (cplx) kind = "complex"; endif
      row = NaN;
      if (! isnan (min (e(2:3))) && ! isnan (e(1)))
        row = e(1) / max (min (e(2:3)), eps);
        worst_row = max (worst_row, row);
      endif
      printf ("%-8s %-4d %-4d %-7d %10.2e %10.2e %10.2e %9.2f %9.2f %d/%d/%d\n", kind, n, r, ...
              trials, e, row, ratio, wrong);
    endfor
  endfor
endfor
printf ("worst ratio of numroots' largest error to the better peer's largest, per row: %.2f\n", ...
        worst_row);
printf ("worst ratio numroots / best peer, per system, where both found every zero: %.2f\n", ...
        worst_ratio);
printf ("(errors below eps count as eps in the ratio; NaN: no trial where both counts were right)\n");
