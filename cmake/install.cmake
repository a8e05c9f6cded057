# What `make install` and the Debian package put where. Included after the programs' targets.
#
# The programs, and their manual pages docs/man/NAME.SECTION: one line each. A program added
# here is installed, stripped and packaged; the package test then expects its manual page too.
set(ZEMBRAVA_PROGRAMS
    zembrava
    zemsetup
    zemtool
)
set(ZEMBRAVA_MAN_PAGES
    docs/man/zembrava.1
    docs/man/zemsetup.1
    docs/man/zemtool.1
)

include(GNUInstallDirs)
find_program(ZEMBRAVA_GZIP gzip REQUIRED)

# Folders made on the way get rwxr-xr-x whatever the umask, as a package's folders must.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Files made for installing, under the build folder.
set(ZEMBRAVA_DIST_DIR ${PROJECT_BINARY_DIR}/dist)

# SOURCE compressed to OUTPUT by the default build, so that installing only copies. gzip -9n:
# best compression, and neither the file's name nor its time kept, so the same input always
# gives the same bytes.
function(zembrava_gzip source output)
  get_filename_component(folder ${output} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  add_custom_command(OUTPUT ${output}
                     COMMAND ${ZEMBRAVA_GZIP} -9n -c ${source} > ${output}
                     DEPENDS ${source}
                     COMMENT "Compressing ${output}"
                     VERBATIM)
  file(RELATIVE_PATH target ${ZEMBRAVA_DIST_DIR} ${output})
  string(MAKE_C_IDENTIFIER "dist_${target}" target)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()

foreach(page ${ZEMBRAVA_MAN_PAGES})
  get_filename_component(name ${page} NAME)
  string(REGEX MATCH "[^.]+$" section ${name})
  set(compressed ${ZEMBRAVA_DIST_DIR}/man/man${section}/${name}.gz)
  zembrava_gzip(${PROJECT_SOURCE_DIR}/${page} ${compressed})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()

# The demo voice files, made afresh by make_demo_files whenever it changes.
set(demo_dir ${ZEMBRAVA_DIST_DIR}/demo)
add_custom_command(OUTPUT ${ZEMBRAVA_DIST_DIR}/demo.stamp
                   COMMAND ${CMAKE_COMMAND} -E rm -rf ${demo_dir}
                   COMMAND make_demo_files ${demo_dir}
                   COMMAND ${CMAKE_COMMAND} -E touch ${ZEMBRAVA_DIST_DIR}/demo.stamp
                   DEPENDS make_demo_files
                   COMMENT "Making the demo voice files in ${demo_dir}"
                   VERBATIM)
add_custom_target(dist_demo ALL DEPENDS ${ZEMBRAVA_DIST_DIR}/demo.stamp)

install(TARGETS ${ZEMBRAVA_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The documents: the README, docs/ and the copyright file, in share/doc/zembrava.
file(GLOB ZEMBRAVA_DOCS ${PROJECT_SOURCE_DIR}/docs/*.md)
install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright ${PROJECT_SOURCE_DIR}/README.md
              ${ZEMBRAVA_DOCS}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${demo_dir}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zembrava/demo)
# zemtool's completions, where bash-completion and zsh look for them under the prefix: zsh
# reads a package's (prefix /usr) from vendor-completions, any other prefix's from
# site-functions. The prefix is known only when installing (cmake --install --prefix).
install(FILES ${PROJECT_SOURCE_DIR}/completions/zemtool.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME zemtool)
install(CODE "
  set(zsh_folder site-functions)
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(zsh_folder vendor-completions)
  endif()
  file(INSTALL \"${PROJECT_SOURCE_DIR}/completions/_zemtool\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/zsh/\${zsh_folder}\"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)")
