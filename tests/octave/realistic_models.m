## The models of tests/numroots/realistic_models.txt (sampled-data, mechanical, connections,
## the reported cases) through the Octave plug-in, with its LAPACK: every zero and the gain
## within the case's bound of the exact answer of the data.

%!test
%! ## beside this folder (tests/octave, on the load path as the tests run)
%! file = fullfile (fileparts (which ("run_test_file")), "..", "numroots", "realistic_models.txt");
%! text = fileread (file);
%! blocks = strsplit (text, "\n== ");
%! checked = 0;
%! for b = 2:numel (blocks)
%!   lines = strsplit (blocks{b}, "\n");
%!   name = lines{1};
%!   tol = NaN;  bound = NaN;  M = [];  k = NaN;  zx = [];
%!   for l = 2:numel (lines)
%!     t = strtrim (lines{l});
%!     if (isempty (t) || t(1) == "#")
%!       continue;
%!     endif
%!     [key, rest] = strtok (t);
%!     switch (key)
%!       case "tol"
%!         tol = str2double (rest);
%!       case "bound"
%!         bound = str2double (rest);
%!       case "M"
%!         M = eval (rest);
%!       case "k"
%!         v = sscanf (rest, "%g");  k = complex (v(1), v(2));
%!       case "z"
%!         v = sscanf (rest, "%g");  zx(end+1, 1) = complex (v(1), v(2));
%!     endswitch
%!   endfor
%!   [z, kk] = numroots (M, [], tol);
%!   assert (numel (z), numel (zx), sprintf ("%s: count", name));
%!   [~, order] = sort (abs (zx));
%!   left = z;
%!   for i = order.'
%!     [err, j] = min (abs (left - zx(i)));
%!     assert (err / (1 + abs (zx(i))) <= bound, sprintf ("%s: zero %g%+gi off by %g", name, real (zx(i)), imag (zx(i)), err / (1 + abs (zx(i)))));
%!     left(j) = [];
%!   endfor
%!   assert (abs (kk - k) / abs (k) <= bound, sprintf ("%s: gain", name));
%!   checked++;
%! endfor
%! assert (checked >= 30);
