# Packages, made by `cmake --build <dir> --target package`:
# - Linux: a .deb (programs in /usr/bin, manual pages in /usr/share/man, the
#   copyright file and the changelogs in /usr/share/doc/kalejdor-siatkon)
#   and a .tar.gz of the same programs and pages under one folder, with the
#   licence and the changelog as plain files;
# - Windows: a ZIP with both programs, two guides (English and Polish), the
#   licence and the changelog at its top level, so that unpacking it into
#   C:\Programy\Kalejdor gives C:\Programy\Kalejdor\kadrun.exe.
# Every package is reproducible: see cmake/cpack_project.cmake.
set(CPACK_PACKAGE_NAME kalejdor-siatkon)
set(CPACK_PACKAGE_VENDOR "Kalejdor i Siatkon")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "static HTML slideshows and table pages from pictures and text files")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(DOC_INSTALL_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_PACKAGE_NAME})

# The changelog's newest entry is this release: its version is the
# package's, and its date is the packages' time stamp where the sources
# have no git history to take one from.
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md release_line
     REGEX "^## [0-9]" LIMIT_COUNT 1)
if(NOT release_line MATCHES "^## ([0-9.]+) - ([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
  message(FATAL_ERROR "CHANGELOG.md: the newest entry's heading is not "
                      "\"## VERSION - YYYY-MM-DD\": ${release_line}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "CHANGELOG.md's newest entry is ${CMAKE_MATCH_1}, "
                      "the package is ${PROJECT_VERSION}: add its entry")
endif()
# Days since 1970-01-01 of a civil date (Howard Hinnant's algorithm).
math(EXPR year "${CMAKE_MATCH_2}")
math(EXPR month "${CMAKE_MATCH_3}")
math(EXPR day "${CMAKE_MATCH_4}")
if(month LESS_EQUAL 2)
  math(EXPR year "${year} - 1")
  math(EXPR month "${month} + 9")
else()
  math(EXPR month "${month} - 3")
endif()
math(EXPR era "${year} / 400")
math(EXPR year_of_era "${year} - ${era} * 400")
math(EXPR day_of_year "(153 * ${month} + 2) / 5 + ${day} - 1")
math(EXPR day_of_era
     "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
math(EXPR CPACK_RELEASE_EPOCH "(${era} * 146097 + ${day_of_era} - 719468) * 86400")

find_package(Git QUIET)
set(CPACK_SOURCE_TREE ${PROJECT_SOURCE_DIR})
set(CPACK_GIT_PROGRAM "${GIT_EXECUTABLE}")
set(CPACK_BUILD_TREE ${PROJECT_BINARY_DIR})
set(CPACK_PROJECT ${CMAKE_PROJECT_NAME})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_project.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/cpack_directory_modes.cmake)

if(WIN32)
  # Notepad shows them right: CR LF line ends; the Polish guide in code page
  # 1250. The guide's source is UTF-8, converted here so that it stays easy
  # to edit; a character that 1250 lacks stops the build.
  configure_file(${PROJECT_SOURCE_DIR}/packaging/README-windows.txt
                 ${PROJECT_BINARY_DIR}/packaging/README.txt
                 @ONLY NEWLINE_STYLE WIN32)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/PRZECZYTAJ-windows.txt
                 ${PROJECT_BINARY_DIR}/packaging/PRZECZYTAJ-utf8.txt
                 @ONLY NEWLINE_STYLE WIN32)
  find_program(ICONV_PROGRAM iconv REQUIRED)
  execute_process(
    COMMAND ${ICONV_PROGRAM} -f UTF-8 -t CP1250
            ${PROJECT_BINARY_DIR}/packaging/PRZECZYTAJ-utf8.txt
    OUTPUT_FILE ${PROJECT_BINARY_DIR}/packaging/PRZECZYTAJ.txt
    ERROR_VARIABLE iconv_error
    RESULT_VARIABLE iconv_result)
  if(NOT iconv_result EQUAL 0)
    message(FATAL_ERROR "packaging/PRZECZYTAJ-windows.txt does not convert "
                        "to code page 1250: ${iconv_error}")
  endif()
  # The licence and the changelog as text files that Notepad opens.
  foreach(pair "LICENSE:LICENSE.txt" "CHANGELOG.md:CHANGELOG.txt")
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 source)
    list(GET pair 1 name)
    configure_file(${PROJECT_SOURCE_DIR}/${source}
                   ${PROJECT_BINARY_DIR}/packaging/${source}.copy COPYONLY)
    file(READ ${PROJECT_BINARY_DIR}/packaging/${source}.copy text)
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${PROJECT_BINARY_DIR}/packaging/${name} "${text}")
  endforeach()
  install(FILES ${PROJECT_BINARY_DIR}/packaging/README.txt
                ${PROJECT_BINARY_DIR}/packaging/PRZECZYTAJ.txt
                ${PROJECT_BINARY_DIR}/packaging/LICENSE.txt
                ${PROJECT_BINARY_DIR}/packaging/CHANGELOG.txt
          DESTINATION .)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME kalejdor-siatkon-${PROJECT_VERSION}-windows)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(PACKAGE_RELEASE_FILES ${CPACK_PACKAGE_FILE_NAME}.zip)

  # The installer beside the ZIP, of the same files (cmake/msi.cmake), with
  # Debian's msitools: wixl and msibuild (packages wixl, msitools).
  find_program(WIXL_PROGRAM wixl)
  find_program(MSIBUILD_PROGRAM msibuild)
  find_program(MSIINFO_PROGRAM msiinfo)
  if(WIXL_PROGRAM AND MSIBUILD_PROGRAM AND MSIINFO_PROGRAM)
    # Never to change: it is how Windows knows a newer MSI for an upgrade.
    set(MSI_UPGRADE_CODE 00B418B0-126F-4D33-8D60-2CC65039F4D8)
    string(UUID MSI_PRODUCT_CODE NAMESPACE ${MSI_UPGRADE_CODE}
           NAME "product ${PROJECT_VERSION}" TYPE SHA1 UPPER)
    set(msi_wxs ${PROJECT_BINARY_DIR}/packaging/kalejdor-siatkon.wxs)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/kalejdor-siatkon.wxs.in
                   ${msi_wxs} @ONLY)
    set(msi ${CPACK_PACKAGE_FILE_NAME}.msi)
    set(PACKAGE_AFTER_CPACK
      COMMAND ${CMAKE_COMMAND}
        -DZIP=${PROJECT_BINARY_DIR}/${CPACK_PACKAGE_FILE_NAME}.zip
        -DMSI=${PROJECT_BINARY_DIR}/${msi} -DWXS=${msi_wxs}
        -DICON=${PROJECT_BINARY_DIR}/resources/kadrun.ico
        -DIDT=${PROJECT_SOURCE_DIR}/packaging/windows/Environment.idt
        -DWIXL=${WIXL_PROGRAM} -DMSIBUILD=${MSIBUILD_PROGRAM}
        -DMSIINFO=${MSIINFO_PROGRAM} -DPYTHON=${Python3_EXECUTABLE}
        -DTIMES_SCRIPT=${PROJECT_SOURCE_DIR}/packaging/windows/msi_times.py
        -DSTAGE=${PROJECT_BINARY_DIR}/packaging/msi-files
        -DUPGRADE_CODE=${MSI_UPGRADE_CODE} -DVERSION=${PROJECT_VERSION}
        -DGIT=${GIT_EXECUTABLE} -DSOURCE_TREE=${PROJECT_SOURCE_DIR}
        -DFALLBACK_EPOCH=${CPACK_RELEASE_EPOCH}
        -P ${PROJECT_SOURCE_DIR}/cmake/msi.cmake)
    list(APPEND PACKAGE_RELEASE_FILES ${msi})
  else()
    message(WARNING "wixl, msibuild or msiinfo not found (Debian packages wixl "
                    "and msitools): the package target makes no MSI")
  endif()
  include(cmake/package_target.cmake)
  return()
endif()

# `cmake --install` and the .tar.gz: the licence and the changelog as they
# are in the sources.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md
        DESTINATION ${DOC_INSTALL_DIR} COMPONENT doc)

# Installed programs without what a stripped Debian program lacks: strip
# leaves the .comment section, which the C runtime's objects bring even
# with -fno-ident. Runs after the programs are installed (rules run in the
# order of their definition) and only with --strip, as CPack installs.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program kadrun rubrik)
      execute_process(
        COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${PROGRAM_INSTALL_DIR}/\${program}\"
        RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR \"cannot strip .comment from \${program}\")
      endif()
    endforeach()
  endif()")

set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_FILE_NAME
    kalejdor-siatkon-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
# One line a line of the description; no indentation, which would show.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Two small console programs that turn files you already have into static"
  "HTML pages. They talk to the user in Polish and write their pages next to"
  "the files they read: kadrun (Kalejdor 1.5) makes a self-advancing"
  "slideshow, one page per picture of a folder; rubrik (Siatkon 2.4) makes a"
  "table page from a text file whose fields are separated by # or ;.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER
    "Kalejdor i Siatkon <kalejdor-siatkon@example.org>"
    CACHE STRING "Maintainer named in the Debian package")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends: from the libraries the programs link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# What Debian's policy asks of every package: the copyright file in the
# machine-readable format, the upstream changelog and the Debian one, both
# compressed; and the README (compressed, as policy wants files over 4 kB
# there) with the example data. Only the .deb installs them (component
# "debian", left out of a plain `cmake --install`).
set(debian_changelog ${PROJECT_SOURCE_DIR}/packaging/debian/changelog)
file(STRINGS ${debian_changelog} debian_release LIMIT_COUNT 1)
set(debian_version ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
if(NOT debian_release MATCHES "^${CPACK_PACKAGE_NAME} \\(${debian_version}\\) ")
  message(FATAL_ERROR "packaging/debian/changelog does not start with "
                      "version ${debian_version}: ${debian_release}")
endif()
# The licence's text as a DEP-5 paragraph: each line indented by one space,
# an empty line as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE LICENSE_TEXT)
string(REGEX REPLACE "^.*\n(Permission is hereby)" "\\1" LICENSE_TEXT "${LICENSE_TEXT}")
string(STRIP "${LICENSE_TEXT}" LICENSE_TEXT)
string(REPLACE "\n\n" "\n.\n" LICENSE_TEXT "${LICENSE_TEXT}")
string(REPLACE "\n" "\n " LICENSE_TEXT " ${LICENSE_TEXT}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in
               ${PROJECT_BINARY_DIR}/debian/copyright @ONLY)

find_program(GZIP_PROGRAM gzip REQUIRED)
set(debian_docs "")
foreach(pair "CHANGELOG.md:changelog" "packaging/debian/changelog:changelog.Debian"
        "README.md:README.md")
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 name)
  set(copy ${PROJECT_BINARY_DIR}/debian/${name})
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${source} ${copy}
    COMMAND ${GZIP_PROGRAM} -9 -n -f ${copy}
    DEPENDS ${PROJECT_SOURCE_DIR}/${source}
    COMMENT "Compressing ${name}"
    VERBATIM)
  list(APPEND debian_docs ${copy}.gz)
endforeach()
add_custom_target(debian_docs ALL DEPENDS ${debian_docs})
install(FILES ${PROJECT_BINARY_DIR}/debian/copyright ${debian_docs}
        DESTINATION ${DOC_INSTALL_DIR} COMPONENT debian EXCLUDE_FROM_ALL)
# The example data, to try both programs on (the README says how): small,
# and pictures, so not compressed.
install(FILES ${PROJECT_SOURCE_DIR}/examples/dane.txt
        DESTINATION ${DOC_INSTALL_DIR}/examples COMPONENT debian EXCLUDE_FROM_ALL)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/zdjecia
        DESTINATION ${DOC_INSTALL_DIR}/examples COMPONENT debian EXCLUDE_FROM_ALL)

# Which parts each package holds; cmake/cpack_project.cmake picks one list
# a generator.
set(CPACK_DEB_PARTS Unspecified debian)
set(CPACK_TGZ_PARTS Unspecified doc)
set(PACKAGE_RELEASE_FILES "${CPACK_PACKAGE_NAME}_${debian_version}_*.deb"
    ${CPACK_PACKAGE_FILE_NAME}.tar.gz)
set(PACKAGE_AFTER_CPACK
  COMMAND ${CMAKE_COMMAND} -DFOLDER=${PROJECT_BINARY_DIR} -DNAME=${CPACK_PACKAGE_FILE_NAME}
    -DGIT=${GIT_EXECUTABLE} -DSOURCE_TREE=${PROJECT_SOURCE_DIR}
    -DFALLBACK_EPOCH=${CPACK_RELEASE_EPOCH}
    -P ${PROJECT_SOURCE_DIR}/cmake/sorted_tarball.cmake)
include(cmake/package_target.cmake)
