# Installing the Linux programs (cmake --install build --prefix P) and the
# Debian package (cpack -G DEB in the build folder): bin/quorvel, bin/zovez,
# their man pages in English and French (gzip -9n), the README, the
# licence as Debian's copyright file and the Debian changelog.
include(GNUInstallDirs)
find_program(GZIP gzip REQUIRED)

set(QUORVEL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/quorvel)
set(packaging ${CMAKE_CURRENT_LIST_DIR})
set(generated ${CMAKE_BINARY_DIR}/packaging)

# The man pages with the release filled in, compressed as Debian wants.
set(compressed)
foreach(page quorvel.1 zovez.1 fr/quorvel.1 fr/zovez.1)
  set(VERSION ${PROJECT_VERSION})
  configure_file(${CMAKE_SOURCE_DIR}/man/${page} ${generated}/man/${page} @ONLY)
  add_custom_command(OUTPUT ${generated}/man/${page}.gz
                     COMMAND ${GZIP} -9n -c ${generated}/man/${page} > ${generated}/man/${page}.gz
                     DEPENDS ${generated}/man/${page} VERBATIM)
  list(APPEND compressed ${generated}/man/${page}.gz)
endforeach()

# The Debian changelog, compressed the same way.
configure_file(${packaging}/changelog.Debian.in ${generated}/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${generated}/changelog.Debian.gz
                   COMMAND ${GZIP} -9n -c ${generated}/changelog.Debian > ${generated}/changelog.Debian.gz
                   DEPENDS ${generated}/changelog.Debian VERBATIM)
# Debian's copyright file: a header and the licence.
# The licence from its permission notice on, as a DEP-5 licence paragraph.
file(READ ${CMAKE_SOURCE_DIR}/LICENSE licence_text)
string(FIND "${licence_text}" "Permission" notice_start)
string(SUBSTRING "${licence_text}" ${notice_start} -1 licence_text)
string(STRIP "${licence_text}" licence_text)
string(REPLACE "\n\n" "\n.\n" licence_text "${licence_text}")
string(REPLACE "\n" "\n " licence_text " ${licence_text}")
configure_file(${packaging}/copyright.in ${generated}/copyright @ONLY)
add_custom_target(release_files ALL DEPENDS ${compressed} ${generated}/changelog.Debian.gz)

install(TARGETS quorvel zovez RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${generated}/man/quorvel.1.gz ${generated}/man/zovez.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${generated}/man/fr/quorvel.1.gz ${generated}/man/fr/zovez.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/fr/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${generated}/copyright ${generated}/changelog.Debian.gz
        DESTINATION ${QUORVEL_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quorvel")
set(CPACK_PACKAGE_CONTACT "Quorvel maintainers <quorvel@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "correct the year of a clock that keeps only the day and month")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The extended description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Two small console programs, in French, for computers whose clock keeps
the month and the day but loses the year. zovez asks which year it is and
writes it to a four-byte year file, then runs quorvel, which keeps the
month and day of the system date, takes the year from the year file and
sets the date. They are the Linux build of two MS-DOS programs: DOS drive
letters map to host folders through DOSDRIVE_X variables.")
include(CPack)
