# Run by cpack after it has made the Debian packages: the runtime package gets the ldconfig
# trigger (the way Debian's own library packages run ldconfig) in place of the postinst and
# postrm scripts that cpack writes to call ldconfig themselves.
find_program(DPKG_DEB dpkg-deb REQUIRED)
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name "${deb}" NAME)
  if(NOT name MATCHES "^libvantorel[0-9]+_.*\\.deb$")
    continue()
  endif()
  set(dir "${deb}.tree")
  file(REMOVE_RECURSE "${dir}")
  execute_process(COMMAND ${DPKG_DEB} -R "${deb}" "${dir}" COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE "${dir}/DEBIAN/postinst" "${dir}/DEBIAN/postrm")
  file(COPY "${CPACK_VANTOREL_TRIGGERS}" DESTINATION "${dir}/DEBIAN"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  execute_process(COMMAND ${DPKG_DEB} --root-owner-group -Zxz -b "${dir}" "${deb}"
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${dir}")
endforeach()
