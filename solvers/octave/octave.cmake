# zlyapchol and zdlyapchol: Octave functions (NAME.mex beside its help file NAME.m) over the
# full-matrix Lyapunov front ends, built from the installed library's sources (the solvers,
# kernels and support routines), not from the plug-ins' host layer. Included by
# octave/CMakeLists.txt, which defines octave_include_dirs, octave_dl_ldflags,
# NR_OCTAVE_MEX_DIR and nr_add_octave_test.
set(nr_solver_octave_dir ${PROJECT_SOURCE_DIR}/solvers/octave)
set(NR_SOLVER_OCTAVE_FUNCTIONS zlyapchol zdlyapchol zlyap zdlyap)
foreach(name IN LISTS NR_SOLVER_OCTAVE_FUNCTIONS)
  add_library(${name}_octave MODULE ${nr_solver_octave_dir}/${name}.cpp)
  target_include_directories(${name}_octave PRIVATE ${octave_include_dirs})
  target_link_libraries(${name}_octave PRIVATE numroots_library)
  set_target_properties(${name}_octave PROPERTIES
    OUTPUT_NAME ${name} PREFIX "" SUFFIX ".mex" LIBRARY_OUTPUT_DIRECTORY ${NR_OCTAVE_MEX_DIR})
  target_link_options(${name}_octave PRIVATE ${octave_dl_ldflags})
  configure_file(${nr_solver_octave_dir}/${name}.m ${NR_OCTAVE_MEX_DIR}/${name}.m COPYONLY)
  nr_add_octave_test(${name} ${NR_OCTAVE_MEX_DIR}/${name}.m ${NR_OCTAVE_MEX_DIR})
endforeach()
