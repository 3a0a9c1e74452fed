## Relative degree 1..3 systems (ss of tf models) behind triangular and general changes of
## coordinates of condition 10..1e4, rounded: one per line, NAME|ORDER|M (row by row)|the zeros
## of zero () on M|the zeros of zero () on the system before the change (re im pairs), whose
## count is the right one. Usage: octave-cli --no-gui --norc scripts/similar_models.m OUTFILE
pkg load control
rand ("seed", 5); randn ("seed", 5);
fid = fopen (argv (){1}, "w");
for t = 1:240
  n = 4 + mod (t, 5); r = 1 + mod (floor (t / 5), 3);
  p = -(0.5 + 4.5 * rand (1, n)); zz = -(0.3 + 3.7 * rand (1, n - r)) .* (1 - 2 * (rand (1, n - r) < 0.2));
  G = tf (poly (zz) * (1 + 7 * rand ()), poly (p));
  sys = ss (G); [A, B, C, D] = ssdata (sys);
  kappa = 10 ^ (1 + 3 * rand ());
  if (mod (t, 2))
    T = triu (randn (n)); T = T + diag (sign (diag (T)) .* 2);
  else
    T = randn (n);
  endif
  [U, S, V] = svd (T); s = logspace (0, -log10 (kappa), n); T = U * diag (s) * V';
  At = T \ A * T; Bt = T \ B; Ct = C * T;
  M = [D Ct; Bt At];
  z = zero (ss (At, Bt, Ct, D));
  z0 = zero (sys);
  fprintf (fid, "sim %s r=%d n=%d kappa=%.0f|%d|%s|%s|%s\n", {"general", "triangular"}{mod(t,2)+1}, r, n, kappa, n + 1, sprintf ("%.17g ", M.'), sprintf ("%.17g %.17g ", [real(z) imag(z)].'), sprintf ("%.17g %.17g ", [real(z0) imag(z0)].'));
endfor
fclose (fid);
