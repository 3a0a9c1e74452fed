# What `cmake --install` puts under the prefix (component "kernels", the only one):
#
#   include/numroots/kernels.hpp                     the kernels' declarations and workspace sizes
#   include/numroots/cplx.hpp                        numroots::cplx, the complex scalar they take
#   include/numroots/solvers.hpp                     the Level-3 solvers and full-matrix front ends
#   include/numroots/zeros.hpp                       numroots::systemZeros, the plug-in's zeros and gain
#   <libdir>/libnumroots-kernels.a                   the four kernels with the support routines they
#                                                    call, the Level-3 solvers and the front ends,
#                                                    and systemZeros (cmake/zeros_library.cmake)
#   <libdir>/cmake/numroots/numroots-config.cmake    find_package(numroots CONFIG): numroots::kernels
#   <libdir>/cmake/numroots/numroots-config-version.cmake
#   <libdir>/cmake/numroots/numroots-targets*.cmake
#   <libdir>/pkgconfig/numroots-kernels.pc           pkg-config numroots-kernels
#   share/doc/numroots/examples/                     the example programs and their CMakeLists.txt
#
# <libdir> is CMAKE_INSTALL_LIBDIR ("lib" for any prefix but /usr). The plug-ins and the
# stand-in host are not installed.
include(CMakePackageConfigHelpers)

set(NR_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/numroots)

# The archive is numroots_library (solvers/CMakeLists.txt): the kernels' objects and the
# solvers'. The plug-ins link the target kernels, which holds the kernels alone.
install(TARGETS numroots_library EXPORT numroots-targets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT kernels)
# The public headers under include/numroots/, the project's own folder (no generic kernels/ or
# solvers/ under a shared prefix such as /usr).
install(FILES ${PROJECT_SOURCE_DIR}/kernels/kernels.hpp ${PROJECT_SOURCE_DIR}/kernels/cplx.hpp
  ${PROJECT_SOURCE_DIR}/solvers/solvers.hpp ${PROJECT_SOURCE_DIR}/numroots/zeros.hpp
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/numroots COMPONENT kernels)
install(EXPORT numroots-targets NAMESPACE numroots::
  DESTINATION ${NR_PACKAGE_DIR} COMPONENT kernels)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/numroots-config.cmake.in
  ${PROJECT_BINARY_DIR}/package/numroots-config.cmake
  INSTALL_DESTINATION ${NR_PACKAGE_DIR})
# The version file also records the pointer size: a 64-bit consumer does not take the i386
# package, nor the reverse.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/numroots-config-version.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/numroots-config.cmake
  ${PROJECT_BINARY_DIR}/package/numroots-config-version.cmake
  DESTINATION ${NR_PACKAGE_DIR} COMPONENT kernels)

# The pkg-config file finds the prefix from its own place (${pcfiledir}), so it stays right
# for whatever prefix `cmake --install --prefix` is given.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  message(FATAL_ERROR "CMAKE_INSTALL_LIBDIR must be relative to the prefix")
endif()
file(RELATIVE_PATH NR_PC_TO_PREFIX "/p/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/p")
string(REGEX REPLACE "/$" "" NR_PC_TO_PREFIX "${NR_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/numroots-kernels.pc.in
  ${PROJECT_BINARY_DIR}/package/numroots-kernels.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/package/numroots-kernels.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT kernels)

install(FILES ${PROJECT_SOURCE_DIR}/examples/CMakeLists.txt
  ${PROJECT_SOURCE_DIR}/examples/example_util.hpp
  ${PROJECT_SOURCE_DIR}/examples/lyapunov_example.cpp
  ${PROJECT_SOURCE_DIR}/examples/sylvester_example.cpp
  ${PROJECT_SOURCE_DIR}/examples/own_names_example.cpp
  ${PROJECT_SOURCE_DIR}/examples/front_ends_example.cpp
  ${PROJECT_SOURCE_DIR}/examples/zeros_example.cpp
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples COMPONENT kernels)

# The installed library as a consumer meets it: install this build to a prefix of its own,
# build the examples out of the tree through find_package and through pkg-config with this
# build's compiler and flags (so -m32 in the i386 build), and run them. Not in the sanitizer
# builds: their archive needs the sanitizer runtime in every consumer.
if(NR_SANITIZE STREQUAL "")
  set(nr_toolchain_args)
  if(CMAKE_TOOLCHAIN_FILE)
    set(nr_toolchain_args --toolchain ${CMAKE_TOOLCHAIN_FILE})
  endif()
  add_test(NAME installed_library_consumers
    COMMAND bash ${PROJECT_SOURCE_DIR}/examples/check-installed.sh
      --build-dir ${PROJECT_BINARY_DIR}
      --work-dir ${PROJECT_BINARY_DIR}/installed-consumers
      --libdir ${CMAKE_INSTALL_LIBDIR}
      --cxx ${CMAKE_CXX_COMPILER}
      --cxx-flags "${CMAKE_CXX_FLAGS}"
      ${nr_toolchain_args})
  set_tests_properties(installed_library_consumers PROPERTIES TIMEOUT 300 LABELS install)
endif()
