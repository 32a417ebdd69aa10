# Packages made by cpack: on Linux a Debian runtime package (libvantorel1: the shared object)
# and a development package (libvantorel-dev: header, link, CMake and pkg-config files); on
# Windows one zip of the installed tree per architecture, with the README and the licence.
set(CPACK_PACKAGE_NAME vantorel)
set(CPACK_PACKAGE_VENDOR "the vantorel developers")
set(CPACK_PACKAGE_CONTACT "vantorel developers <vantorel@example.org>")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_COMPONENTS_ALL Runtime Development)
set(CPACK_STRIP_FILES ON)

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
Real FFTs with a packed conjugate-symmetric spectrum, IIR and FIR filters (with a
one-pass multi-rate mode), up- and down-sampling and vector operations, behind a
plain C interface of 27 functions.
.
This package holds the shared library.")
  # Depends on the C library versions found by dpkg-shlibdeps; a shlibs file for the
  # packages built against this one; ldconfig runs after install and removal.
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
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libvantorel-dev)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${_runtime} (= ${PROJECT_VERSION})")
  set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
      "signal processing on blocks of 32-bit float samples - development files
The header, the link to the shared library, the CMake package (find_package(vantorel))
and the pkg-config file (vantorel.pc).")
  set(_doc ${CMAKE_INSTALL_DATAROOTDIR}/doc)
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${_doc}/${_runtime} RENAME copyright
          COMPONENT Runtime)
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${_doc}/libvantorel-dev RENAME copyright
          COMPONENT Development)
  install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${_doc}/libvantorel-dev
          COMPONENT Development)
endif()
include(CPack)
