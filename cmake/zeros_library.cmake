# numroots::systemZeros (numroots/zeros.hpp) in the installed archive libnumroots-kernels.a.
#
# The plug-in carries the same sources in numroots_core, with the host's utility library. The
# archive compiles them once more, with host/utility.cpp in place of the host, joins them into
# one relocatable object and makes every strong symbol outside namespace numroots local to it
# (scripts/partial-link.sh): the phases keep their global names in the plug-in's sources, and
# the archive still defines nothing a consumer could collide with.
nr_plugin_sources(nr_zeros_sources ${PROJECT_SOURCE_DIR} numroots)
list(REMOVE_ITEM nr_zeros_sources ${PROJECT_SOURCE_DIR}/numroots/gateway.cpp)
add_library(numroots_zeros_objects OBJECT ${nr_zeros_sources} ${PROJECT_SOURCE_DIR}/host/utility.cpp)
target_compile_definitions(numroots_zeros_objects PRIVATE $<$<BOOL:${NR_USE_GEGV}>:NR_USE_GEGV>)

set(nr_zeros_linker ${CMAKE_CXX_COMPILER})
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  string(APPEND nr_zeros_linker " -m32")
endif()
set(nr_zeros_object ${PROJECT_BINARY_DIR}/numroots_zeros/numroots_zeros.o)
add_custom_command(OUTPUT ${nr_zeros_object}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/numroots_zeros
  COMMAND sh ${PROJECT_SOURCE_DIR}/scripts/partial-link.sh "${nr_zeros_linker}" ${CMAKE_NM}
          ${CMAKE_OBJCOPY} ${nr_zeros_object} $<TARGET_OBJECTS:numroots_zeros_objects>
  DEPENDS numroots_zeros_objects $<TARGET_OBJECTS:numroots_zeros_objects>
          ${PROJECT_SOURCE_DIR}/scripts/partial-link.sh
  COMMAND_EXPAND_LISTS VERBATIM
  COMMENT "Joining the zeros function into one object for the installed archive")
set_source_files_properties(${nr_zeros_object} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
target_sources(numroots_library PRIVATE ${nr_zeros_object})
# The object is made in this folder's build and is a source of the archive in solvers/: the
# custom target makes it before the archive is put together.
add_custom_target(numroots_zeros_object DEPENDS ${nr_zeros_object})
add_dependencies(numroots_library numroots_zeros_object)
