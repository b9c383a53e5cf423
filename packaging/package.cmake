# Installing the Linux programs (cmake --install build --prefix P) and the
# Debian package (cpack -G DEB in the build folder): bin/NAME for each
# program of LINUX_PROGRAMS (programs.cmake: bin/quorvel, bin/zovez), the man
# pages among man/NAME.1 and man/fr/NAME.1 that they have (gzip -9n), the
# user's README, the licence as Debian's copyright file and the Debian
# changelog.
include(GNUInstallDirs)
find_program(GZIP gzip REQUIRED)

set(QUORVEL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/quorvel)
set(packaging ${CMAKE_CURRENT_LIST_DIR})
set(generated ${CMAKE_BINARY_DIR}/packaging)

# The date of the source, in seconds since 1970: the date of the Debian
# changelog, and the time of every file in the package. It is
# SOURCE_DATE_EPOCH when that is set; else, in a git checkout, the time of
# its last commit; else the release's date in the title line of
# man/quorvel.1 (.TH QUORVEL 1 YYYY-MM-DD), at noon UTC. So two builds of
# the same source make the same package.
set(QUORVEL_SOURCE_DATE "$ENV{SOURCE_DATE_EPOCH}")
if(QUORVEL_SOURCE_DATE STREQUAL "")
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --show-toplevel --absolute-git-dir
                    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} RESULT_VARIABLE git_failed
                    OUTPUT_VARIABLE git_dirs OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    # the source's own checkout (its top and its git folder), not one that
    # merely holds it
    string(REPLACE "\n" ";" git_dirs "${git_dirs}")
    list(LENGTH git_dirs git_lines)
    set(git_top "")
    if(NOT git_failed AND git_lines EQUAL 2)
      list(GET git_dirs 0 git_top)
      list(GET git_dirs 1 git_dir)
    endif()
    file(REAL_PATH ${CMAKE_SOURCE_DIR} source_dir)
    if(git_top STREQUAL source_dir)
      execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                      OUTPUT_VARIABLE QUORVEL_SOURCE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      # a new commit configures again
      if(EXISTS ${git_dir}/logs/HEAD)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${git_dir}/logs/HEAD)
      endif()
    endif()
  endif()
endif()
if(QUORVEL_SOURCE_DATE STREQUAL "")
  file(STRINGS ${CMAKE_SOURCE_DIR}/man/quorvel.1 title REGEX "^\\.TH " LIMIT_COUNT 1)
  if(NOT title MATCHES " ([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9]) ")
    message(FATAL_ERROR "no date for the package: set SOURCE_DATE_EPOCH")
  endif()
  # days since 1970-01-01 of that date (the civil calendar's days-from-civil)
  math(EXPR y "${CMAKE_MATCH_1}")
  math(EXPR m "${CMAKE_MATCH_2}")
  math(EXPR d "${CMAKE_MATCH_3}")
  if(m LESS_EQUAL 2)
    math(EXPR y "${y} - 1")
    math(EXPR m "${m} + 9")
  else()
    math(EXPR m "${m} - 3")
  endif()
  math(EXPR yoe "${y} % 400")
  math(EXPR days "${y} / 400 * 146097 + ${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100")
  math(EXPR days "${days} + (153 * ${m} + 2) / 5 + ${d} - 1 - 719468")
  math(EXPR QUORVEL_SOURCE_DATE "${days} * 86400 + 12 * 3600")
endif()
if(NOT QUORVEL_SOURCE_DATE MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a number of seconds: ${QUORVEL_SOURCE_DATE}")
endif()
# As Debian writes it (RFC 2822), in English whatever the locale.
set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${QUORVEL_SOURCE_DATE})
string(TIMESTAMP stamp "%w;%d;%m;%Y %H:%M:%S" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")
list(GET stamp 0 weekday)
list(GET stamp 1 day)
list(GET stamp 2 month)
list(GET stamp 3 year_and_time)
set(weekdays Sun Mon Tue Wed Thu Fri Sat)
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET weekdays ${weekday} weekday)
math(EXPR month "${month} - 1")
list(GET months ${month} month)
set(QUORVEL_CHANGELOG_DATE "${weekday}, ${day} ${month} ${year_and_time} +0000")

# The man pages with the release filled in, compressed as Debian wants:
# English ones, then French ones.
set(pages)
set(pages_fr)
foreach(program IN LISTS LINUX_PROGRAMS)
  if(EXISTS ${CMAKE_SOURCE_DIR}/man/${program}.1)
    list(APPEND pages ${program}.1)
  endif()
  if(EXISTS ${CMAKE_SOURCE_DIR}/man/fr/${program}.1)
    list(APPEND pages_fr fr/${program}.1)
  endif()
endforeach()
set(compressed)
foreach(page IN LISTS pages pages_fr)
  set(VERSION ${PROJECT_VERSION})
  configure_file(${CMAKE_SOURCE_DIR}/man/${page} ${generated}/man/${page} @ONLY)
  add_custom_command(OUTPUT ${generated}/man/${page}.gz
                     COMMAND ${GZIP} -9n -c ${generated}/man/${page} > ${generated}/man/${page}.gz
                     DEPENDS ${generated}/man/${page} VERBATIM)
  list(APPEND compressed ${generated}/man/${page}.gz)
endforeach()

# The Debian changelog, compressed the same way, and the user's README.
configure_file(${packaging}/changelog.Debian.in ${generated}/changelog.Debian @ONLY)
configure_file(${packaging}/README.in ${generated}/README @ONLY)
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

install(TARGETS ${LINUX_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
list(TRANSFORM pages PREPEND ${generated}/man/)
list(TRANSFORM pages APPEND .gz)
list(TRANSFORM pages_fr PREPEND ${generated}/man/)
list(TRANSFORM pages_fr APPEND .gz)
if(pages)
  install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
if(pages_fr)
  install(FILES ${pages_fr} DESTINATION ${CMAKE_INSTALL_MANDIR}/fr/man1)
endif()
install(FILES ${generated}/README ${generated}/copyright ${generated}/changelog.Debian.gz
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
# CPack dates the package's files by SOURCE_DATE_EPOCH, which it is given
# as the source's date (the one found above, when configuring).
configure_file(${packaging}/cpack-options.cmake.in ${generated}/cpack-options.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${generated}/cpack-options.cmake)
# The extended description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Two small console programs, in French, for computers whose clock keeps
the month and the day but loses the year. zovez asks which year it is and
writes it to a four-byte year file, then runs quorvel, which keeps the
month and day of the system date, takes the year from the year file and
sets the date. They are the Linux build of two MS-DOS programs: DOS drive
letters map to host folders through DOSDRIVE_X variables.")
include(CPack)
