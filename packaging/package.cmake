# What `make install` and the Debian package (`make deb`, CPack's DEB generator) put on a system
# beside the programs: the manual pages (compressed), the README, the changelog and copyright,
# and the bash completion. The package holds whatever the install rules install: every
# install(TARGETS ...) of the tree goes in without a list of its own here.
include(GNUInstallDirs)

find_program(ZM_GZIP gzip REQUIRED)
set(ZM_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${ZM_PACKAGING_OUT})
set(_zm_compressed)
foreach(src man/zemra.1 man/zemraconf.1 man/zemra-tool.1 packaging/changelog)
  get_filename_component(_name ${src} NAME)
  set(_gz ${ZM_PACKAGING_OUT}/${_name}.gz)
  # -n: no name or time stamp inside, so the same page gives the same bytes.
  add_custom_command(OUTPUT ${_gz} COMMAND ${ZM_GZIP} -9nc ${CMAKE_SOURCE_DIR}/${src} > ${_gz}
                     DEPENDS ${CMAKE_SOURCE_DIR}/${src} VERBATIM)
  list(APPEND _zm_compressed ${_gz})
endforeach()
add_custom_target(zm_compressed_docs ALL DEPENDS ${_zm_compressed})

install(FILES ${ZM_PACKAGING_OUT}/zemra.1.gz ${ZM_PACKAGING_OUT}/zemraconf.1.gz ${ZM_PACKAGING_OUT}/zemra-tool.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md packaging/copyright ${ZM_PACKAGING_OUT}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# bash completion: one file, under each program's name, where bash-completion looks for it (its
# pkg-config completionsdir, made relative to the prefix it was found under; else the usual place).
set(ZM_BASH_COMPLETION_DIR "" CACHE STRING "where the bash completion goes (relative to the prefix)")
if(NOT ZM_BASH_COMPLETION_DIR)
  set(ZM_BASH_COMPLETION_DIR ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)
  pkg_get_variable(_zm_bc_dir bash-completion completionsdir)
  pkg_get_variable(_zm_bc_prefix bash-completion prefix)
  if(_zm_bc_dir AND _zm_bc_prefix AND _zm_bc_dir MATCHES "^${_zm_bc_prefix}/(.+)$")
    set(ZM_BASH_COMPLETION_DIR ${CMAKE_MATCH_1})
  endif()
endif()
foreach(program zemra zemraconf zemra-tool)
  install(FILES completion/zemra.bash DESTINATION ${ZM_BASH_COMPLETION_DIR} RENAME ${program})
endforeach()

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zemra)
set(CPACK_PACKAGE_VERSION ${ZM_VERSION})
set(CPACK_PACKAGE_CONTACT "Zemra maintainers <zemra@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "scene log for video production in a text terminal")
# The synopsis is the summary above; the lines below it follow.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "zemra keeps the scenes of a reel or tape (in and out points, durations,\n"
       "descriptions, marks and record modes) full-screen in a terminal of 80 x 25\n"
       "characters, prints them, and searches many logs at once. zemraconf edits its\n"
       "settings; zemra-tool shows, searches and reports the logs on the command line\n"
       "and converts them to and from CSV, ALE, EDL and OpenTimelineIO.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs are linked with, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The print scheduler's library is loaded only to print to a queue: recommended, not needed.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libcups2t64 | libcups2")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
