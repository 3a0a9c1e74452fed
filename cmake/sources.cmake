# The library sources, relative to the source root, one list per use. Every build takes them
# from here: the CMake targets (support/, kernels/), the Octave plug-ins (octave/) and the
# Octave package, whose Makefile reads the sources.mk that octave/make_package.cmake writes
# from these lists. Only commands that script mode has.
#
# A new source goes into its list. A new list is named in NR_SOURCE_LISTS, which the check
# below walks; headers are found in the folders of NR_HEADER_DIRS.

# Host-free support routines: in the kernels' archive, and so in every plug-in.
set(NR_SUPPORT_CORE_SOURCES support/complex_ops.cpp)
# Support routines on host arrays: in every plug-in, not installed.
set(NR_SUPPORT_HOST_SOURCES support/host_matrix.cpp)
# The triangular matrix-equation kernels: in every plug-in and in the installed archive.
set(NR_KERNEL_SOURCES
    kernels/lyapunov_continuous.cpp
    kernels/lyapunov_discrete.cpp
    kernels/sylvester.cpp
    kernels/congruence.cpp)
# The Level-3 solvers and the full-matrix front ends: in the installed archive and in the
# Octave package's solver functions, not in the plug-ins.
set(NR_SOLVER_SOURCES
    solvers/sylvester_recursive.cpp
    solvers/lyapunov_recursive.cpp
    solvers/lyapunov_discrete_recursive.cpp
    solvers/lyapunov_real_recursive.cpp
    solvers/lyapunov_real_discrete.cpp
    solvers/general_common.cpp
    solvers/lyapunov_general.cpp
    solvers/sylvester_general.cpp
    solvers/sylvester_standard.cpp)
# The Octave functions over the front ends (NAME.cpp beside its help file NAME.m).
set(NR_SOLVER_OCTAVE_SOURCES solvers/octave/zlyapchol.cpp solvers/octave/zdlyapchol.cpp
    solvers/octave/zlyap.cpp solvers/octave/zdlyap.cpp)
# The Octave host layer: in the Octave plug-ins and the package only.
set(NR_OCTAVE_HOST_SOURCES host/version.cpp host/octave_host.cpp host/utility.cpp)

set(NR_SOURCE_LISTS
    NR_SUPPORT_CORE_SOURCES NR_SUPPORT_HOST_SOURCES NR_KERNEL_SOURCES NR_SOLVER_SOURCES
    NR_SOLVER_OCTAVE_SOURCES NR_OCTAVE_HOST_SOURCES)
# What every plug-in carries besides its own folder, in both hosts.
set(NR_PLUGIN_LIBRARY_SOURCES
    ${NR_SUPPORT_CORE_SOURCES} ${NR_SUPPORT_HOST_SOURCES} ${NR_KERNEL_SOURCES})
# The folders whose headers the plug-in and library sources include.
set(NR_HEADER_DIRS host lapack support kernels)
# ... and those of the solvers besides.
set(NR_SOLVER_HEADER_DIRS solvers solvers/octave)

# In a project the globs below also make the build configure again when a file comes or goes.
if(CMAKE_SCRIPT_MODE_FILE)
  set(nr_glob_watch)
else()
  set(nr_glob_watch CONFIGURE_DEPENDS)
endif()

# nr_check_sources(ROOT): every file of the lists exists under ROOT, is listed once, and every
# .cpp file in a folder that the lists draw from is listed (a source added to a folder but not
# to its list would be built by no one).
function(nr_check_sources root)
  set(all)
  set(dirs)
  foreach(list_name IN LISTS NR_SOURCE_LISTS)
    foreach(file IN LISTS ${list_name})
      if(NOT EXISTS ${root}/${file})
        message(FATAL_ERROR "cmake/sources.cmake: ${list_name} names ${file}, which does not exist")
      endif()
      list(FIND all ${file} seen)  # not IN_LIST: script mode runs with the old policies
      if(NOT seen EQUAL -1)
        message(FATAL_ERROR "cmake/sources.cmake: ${file} is listed twice")
      endif()
      list(APPEND all ${file})
      get_filename_component(dir ${file} DIRECTORY)
      list(APPEND dirs ${dir})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  foreach(dir IN LISTS dirs)
    file(GLOB present ${nr_glob_watch} RELATIVE ${root} ${root}/${dir}/*.cpp)
    foreach(file IN LISTS present)
      list(FIND all ${file} seen)
      if(seen EQUAL -1)
        message(FATAL_ERROR "cmake/sources.cmake: ${file} is in no list of sources")
      endif()
    endforeach()
  endforeach()
endfunction()

# nr_source_paths(OUT ROOT FILE...): the FILEs (relative to the source root) under ROOT.
function(nr_source_paths out root)
  set(paths)
  foreach(file IN LISTS ARGN)
    list(APPEND paths ${root}/${file})
  endforeach()
  set(${out} ${paths} PARENT_SCOPE)
endfunction()

# nr_header_paths(OUT ROOT): every header of the NR_HEADER_DIRS folders under ROOT.
function(nr_header_paths out root)
  set(paths)
  foreach(dir IN LISTS NR_HEADER_DIRS)
    file(GLOB headers ${nr_glob_watch} ${root}/${dir}/*.hpp)
    list(APPEND paths ${headers})
  endforeach()
  set(${out} ${paths} PARENT_SCOPE)
endfunction()
