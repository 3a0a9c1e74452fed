# The computing code compiles without the host's MEX header: the numroots phases, the complex
# helpers of the support library and the kernels are compiled (syntax only) against a copy of
# the tree from which host/mex.hpp and the host-array support (support/host_matrix.*) are
# absent, so that a direct or an indirect include of either fails here.
#
#   cmake -DSOURCE_DIR=<tree> -DWORK_DIR=<scratch> -DCXX=<compiler> [-DFLAGS=<list>] -P this
foreach(var SOURCE_DIR WORK_DIR CXX)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} not set")
  endif()
endforeach()

include(${SOURCE_DIR}/cmake/sources.cmake)
set(tree ${WORK_DIR}/host_free_tree)
file(REMOVE_RECURSE ${tree})
foreach(dir numroots ${NR_HEADER_DIRS})
  file(GLOB files ${SOURCE_DIR}/${dir}/*.hpp ${SOURCE_DIR}/${dir}/*.cpp)
  file(COPY ${files} DESTINATION ${tree}/${dir})
endforeach()
file(REMOVE ${tree}/host/mex.hpp ${tree}/support/host_matrix.hpp ${tree}/support/host_matrix.cpp)

set(core numroots/deflate.cpp numroots/reduced_zeros.cpp numroots/work_size.cpp numroots/zeros_api.cpp
    ${NR_SUPPORT_CORE_SOURCES} ${NR_KERNEL_SOURCES})

set(failed "")
foreach(src IN LISTS core)
  execute_process(COMMAND ${CXX} -std=c++17 -fsyntax-only ${FLAGS} -I ${tree} ${tree}/${src}
    RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message("${src} needs a host header:\n${err}")
    list(APPEND failed ${src})
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "not host-free: ${failed}")
endif()
list(LENGTH core count)
message("${count} computing sources compile without host/mex.hpp")
