## Models as engineers build them with the control package (c2d of ss(tf) models, mass-spring
## chains, series and feedback connections, companion forms in other time units): writes one
## system per line, NAME|ORDER|M (row by row)|the zeros that zero () gives on the same data
## (re im pairs). tests/numroots/make_realistic.py turns them into the table of exact answers.
## Usage: octave-cli --no-gui --norc scripts/realistic_models.m OUTFILE
pkg load control
rand ("seed", 3); randn ("seed", 3);
fid = fopen (argv (){1}, "w");
function put (fid, name, sys)
  [A, B, C, D] = ssdata (sys);
  M = [D C; B A];
  z = zero (ss (A, B, C, D));
  fprintf (fid, "%s|%d|%s|%s\n", name, rows (M), sprintf ("%.17g ", M.'), sprintf ("%.17g %.17g ", [real(z) imag(z)].'));
endfunction
for n = 2:8
  for r = 1:3
    if (r > n) continue; endif
    for dtf = [1e-2 1e-4 1e-5]
      p = -(0.5 + 4.5 * rand (1, n)); zz = -(0.3 + 3.7 * rand (1, n - r));
      G = tf (poly (zz) * (0.5 + 2.5 * rand ()), poly (p));
      sys = ss (G);
      dt = dtf / norm (sys.a, inf);
      put (fid, sprintf ("c2d n=%d r=%d dt=%g/|A|", n, r, dtf), c2d (sys, dt));
    endfor
  endfor
endfor
## mass-spring-damper chains: force on mass 1, position of the last (or first) mass
for N = 3:6
  for far = [0 1]
    k = (1 + 9 * rand (1, N)) .* logspace (0, 5 * rand (), N);
    cd = 0.01 * sqrt (k) .* (0.5 + 1.5 * rand (1, N));
    m = 0.5 + 1.5 * rand (1, N);
    K = diag (k + [k(2:end) 0]) - diag (k(2:end), 1) - diag (k(2:end), -1);
    Cm = diag (cd + [cd(2:end) 0]) - diag (cd(2:end), 1) - diag (cd(2:end), -1);
    A = [zeros(N) eye(N); -diag(1 ./ m) * K, -diag(1 ./ m) * Cm];
    B = [zeros(N, 1); 1 / m(1); zeros(N - 1, 1)];
    C = zeros (1, 2 * N); if (far) C(N) = 1; else C(1) = 1; endif
    put (fid, sprintf ("chain N=%d %s", N, {"colloc", "noncolloc"}{far + 1}), ss (A, B, C, 0));
    put (fid, sprintf ("chain N=%d %s velocity", N, {"colloc", "noncolloc"}{far + 1}), ss (A, B, [zeros(1, N) C(1:N)], 0));
  endfor
endfor
## connections: series and feedback of ss(tf) models, and companion forms in other time units
for t = 1:8
  G1 = tf (poly (-rand (1, 1) * 3), poly (-(0.5 + 3 * rand (1, 3))));
  G2 = tf (1, poly (-(0.5 + 3 * rand (1, 2))));
  put (fid, sprintf ("series %d", t), ss (G1) * ss (G2));
  put (fid, sprintf ("feedback %d", t), feedback (ss (G1) * ss (G2), 1));
endfor
for n = [8 12 16 20]
  for ts = [1 1e-3]
    p = -(1 + 9 * rand (1, n)) / ts; zz = -(1 + 9 * rand (1, n - 2)) / ts;
    put (fid, sprintf ("ss(tf) n=%d units %g", n, ts), ss (tf (poly (zz), poly (p))));
  endfor
endfor
fclose (fid);
