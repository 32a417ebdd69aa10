# What `cmake --install` puts in place: the header, the library (with the import library and
# the .def on Windows), a CMake package and a pkg-config file. Runtime files and development
# files are separate components, which the Debian packages follow.
include(CMakePackageConfigHelpers)
set(VANTOREL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/vantorel)

install(TARGETS vantorel EXPORT vantorelTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
# The static library (with the error controls of vantorel_embed.h) is a development file.
install(TARGETS vantorel_static EXPORT vantorelTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
install(FILES ${CMAKE_SOURCE_DIR}/include/vantorel.h ${CMAKE_SOURCE_DIR}/include/vantorel_embed.h
              ${CMAKE_SOURCE_DIR}/include/vantorel.hpp
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Development)
if(WIN32)
  # For hosts whose tools make their own import library (dlltool, lib.exe).
  install(FILES ${VANTOREL_DEF} DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
endif()

install(EXPORT vantorelTargets NAMESPACE vantorel:: DESTINATION ${VANTOREL_CMAKE_DIR}
        COMPONENT Development)
# Any 1.x satisfies a request for 1.0; the version file also rejects a build of the other
# pointer size.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/vantorelConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_SOURCE_DIR}/cmake/vantorelConfig.cmake
              ${CMAKE_BINARY_DIR}/vantorelConfigVersion.cmake
        DESTINATION ${VANTOREL_CMAKE_DIR} COMPONENT Development)

# The pkg-config file. On Linux its paths are the canonical absolute ones of the prefix that
# is installed into (/usr in the Debian packages, the --prefix of cmake --install), written
# at install time; a Debian package extracted elsewhere is read with PKG_CONFIG_SYSROOT_DIR.
# A zip is unpacked anywhere, so there the paths start from the file's own place.
if(WIN32)
  file(RELATIVE_PATH _pc_to_prefix /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
  string(REGEX REPLACE "/$" "" _pc_to_prefix "${_pc_to_prefix}")
  set(VANTOREL_PC_PREFIX "\${pcfiledir}/${_pc_to_prefix}")
  configure_file(${CMAKE_SOURCE_DIR}/cmake/vantorel.pc.in ${CMAKE_BINARY_DIR}/vantorel.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/vantorel.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
          COMPONENT Development)
else()
  set(VANTOREL_PC_PREFIX "@INSTALL_PREFIX@")
  configure_file(${CMAKE_SOURCE_DIR}/cmake/vantorel.pc.in ${CMAKE_BINARY_DIR}/vantorel.pc.in @ONLY)
  install(CODE "
    set(_pc \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig/vantorel.pc\")
    message(STATUS \"Installing: \${_pc}\")
    set(INSTALL_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    configure_file(\"${CMAKE_BINARY_DIR}/vantorel.pc.in\" \"\${_pc}\" @ONLY)
  " COMPONENT Development)
endif()
