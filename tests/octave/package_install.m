## The Octave package: the tarball named by NR_OCTAVE_PACKAGE installs with pkg into a fresh
## prefix (the plug-ins built there by the user's mkoctfile), and after pkg load both
## functions and their help work from the installed copy.

%!test
%! tarball = getenv ("NR_OCTAVE_PACKAGE");
%! assert (exist (tarball, "file"), 2);
%! root = tempname ();
%! mkdir (root);
%! unwind_protect
%!   pkg ("prefix", fullfile (root, "share"), fullfile (root, "lib"));
%!   pkg ("local_list", fullfile (root, "octave_packages"));
%!   pkg ("install", "-local", tarball);
%!   pkg ("load", "numroots");
%!   for name = {"numroots", "schurgate"}
%!     assert (strncmp (which (name{1}), root, numel (root)), name{1});
%!     assert (regexp (which (name{1}), [name{1} '\.mex$']));
%!   endfor
%!   [z, k] = numroots ([1 1; 1 -1], [], 1e-8);
%!   assert ([z, k], [-2, 1], 1e-14);
%!   [z, k] = numroots ([0 1; 2+3i -1], [], 0.5);
%!   assert (size (z), [0, 1]);
%!   assert (k, 2 + 3i);
%!   schurgate (magic (3));
%!   fail ("schurgate ([1 2 3])", "A must be a square matrix of doubles");
%!   assert (! isempty (strfind (evalc ("help numroots"), "relative threshold")));
%!   pkg ("unload", "numroots");
%!   pkg ("uninstall", "-local", "numroots");
%!   assert (isempty (pkg ("list", "numroots")));
%! unwind_protect_cleanup
%!   confirm_recursive_rmdir (false, "local");
%!   rmdir (root, "s");
%! end_unwind_protect
