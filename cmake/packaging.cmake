# Packages made by cpack, into <build>/packages: on Linux a Debian runtime package
# (libvantorel1: the shared object), a development package (libvantorel-dev: headers, link,
# static library, CMake and pkg-config files) and a documentation package (libvantorel-doc:
# the HTML reference and the examples); on Windows one zip of the installed tree per
# architecture, with the README and the licence.
set(CPACK_PACKAGE_NAME vantorel)
set(CPACK_PACKAGE_VENDOR "the vantorel developers")
set(CPACK_PACKAGE_CONTACT "vantorel developers <vantorel@example.org>")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_COMPONENTS_ALL Runtime Development)
set(CPACK_STRIP_FILES ON)
# Packages go to the build directory, never to the directory cpack is run from.
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  math(EXPR _bits "${CMAKE_SIZEOF_VOID_P} * 8")
  set(CPACK_PACKAGE_FILE_NAME vantorel-${PROJECT_VERSION}-win${_bits})
  install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION .
          COMPONENT Runtime)
else()
  set(_runtime libvantorel${PROJECT_VERSION_MAJOR})
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${_runtime})
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
      "signal processing on blocks of 32-bit float samples
Real FFTs with a packed conjugate-symmetric spectrum, IIR and FIR filters
(with a one-pass multi-rate mode), up- and down-sampling and vector
operations, behind a plain C interface of 27 functions.
.
This package holds the shared library.")
  # Depends on the C library versions found by dpkg-shlibdeps; a shlibs file for the
  # packages built against this one; ldconfig through the trigger of cmake/debian/triggers,
  # put in place of cpack's own maintainer scripts after packaging.
  if(CMAKE_CROSSCOMPILING)
    # dpkg-shlibdeps knows only the host's libraries. Every C library symbol of the arm64
    # build has version 2.17 (the first for aarch64) or older; tests/consumer checks that.
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
      set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
      set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "libc6 (>= 2.17)")
    endif()
  else()
    set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
  endif()
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_VANTOREL_TRIGGERS ${CMAKE_SOURCE_DIR}/cmake/debian/triggers)
  set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/debian_triggers.cmake)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libvantorel-dev)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${_runtime} (= ${PROJECT_VERSION})")
  set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
      "signal processing on blocks of 32-bit float samples - development files
The headers (vantorel.h, vantorel_embed.h and the C++ interface
vantorel.hpp), the link to the shared library, the static library
libvantorel.a, the CMake package (find_package(vantorel)) and the
pkg-config file (vantorel.pc).")
  set(_doc ${CMAKE_INSTALL_DATAROOTDIR}/doc)
  # Every package's copyright and changelog (gzip -9n, as Debian wants it, no time stamp).
  find_program(VANTOREL_GZIP gzip REQUIRED)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
                     COMMAND ${VANTOREL_GZIP} -9n -c ${CMAKE_SOURCE_DIR}/cmake/debian/changelog
                             > ${CMAKE_BINARY_DIR}/changelog.gz
                     DEPENDS ${CMAKE_SOURCE_DIR}/cmake/debian/changelog VERBATIM)
  add_custom_target(debian_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)
  foreach(_pkg_component ${_runtime}:Runtime libvantorel-dev:Development libvantorel-doc:Documentation)
    string(REPLACE ":" ";" _pkg_component ${_pkg_component})
    list(GET _pkg_component 0 _pkg)
    list(GET _pkg_component 1 _component)
    install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${_doc}/${_pkg} RENAME copyright
            COMPONENT ${_component})
    install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${_doc}/${_pkg} COMPONENT ${_component})
  endforeach()
  install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${_doc}/libvantorel-dev
          COMPONENT Development)

  # libvantorel-doc: the HTML reference (when Doxygen is there to build it) and the
  # examples' sources.
  set(CPACK_DEBIAN_DOCUMENTATION_PACKAGE_NAME libvantorel-doc)
  set(CPACK_DEBIAN_DOCUMENTATION_PACKAGE_SECTION doc)
  set(CPACK_DEBIAN_DOCUMENTATION_PACKAGE_ARCHITECTURE all)
  set(CPACK_DEBIAN_DOCUMENTATION_DESCRIPTION
      "signal processing on blocks of 32-bit float samples - documentation
The HTML reference of the C and C++ interfaces, with guide pages for every
family of functions, and the sources of the example programs.")
  list(APPEND CPACK_COMPONENTS_ALL Documentation)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${_doc}/libvantorel-doc/examples
          COMPONENT Documentation FILES_MATCHING PATTERN "*.c" PATTERN "*.cpp" PATTERN "*.h")
  find_program(VANTOREL_DOXYGEN doxygen)
  if(VANTOREL_DOXYGEN)
    # The reference as scripts/docs.sh builds it, into this build directory.
    file(GLOB _reference_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/* ${CMAKE_SOURCE_DIR}/include/*)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/reference/html/index.html
                       COMMAND ${CMAKE_COMMAND} -DDOXYGEN=${VANTOREL_DOXYGEN} -DOUT=${CMAKE_BINARY_DIR}/reference
                               -P ${CMAKE_SOURCE_DIR}/cmake/reference.cmake
                       WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                       DEPENDS ${_reference_sources} ${CMAKE_SOURCE_DIR}/cmake/reference.cmake VERBATIM)
    add_custom_target(reference ALL DEPENDS ${CMAKE_BINARY_DIR}/reference/html/index.html)
    install(DIRECTORY ${CMAKE_BINARY_DIR}/reference/html DESTINATION ${_doc}/libvantorel-doc
            COMPONENT Documentation)
  endif()
endif()
include(CPack)
