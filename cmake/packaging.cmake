# Packages, made by `cmake --build <dir> --target package`:
# - Linux: a .deb (programs in /usr/bin, manual pages in /usr/share/man) and
#   a .tar.gz of the same tree under one folder;
# - Windows: a ZIP with both programs and two guides, English and Polish, at
#   its top level, so that unpacking it into C:\Programy\Kalejdor gives
#   C:\Programy\Kalejdor\kadrun.exe.
set(CPACK_PACKAGE_NAME kalejdor-siatkon)
set(CPACK_PACKAGE_VENDOR "Kalejdor i Siatkon")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "static HTML slideshows and table pages from pictures and text files")
set(CPACK_STRIP_FILES ON)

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
  install(FILES ${PROJECT_BINARY_DIR}/packaging/README.txt
                ${PROJECT_BINARY_DIR}/packaging/PRZECZYTAJ.txt
          DESTINATION .)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME kalejdor-siatkon-${PROJECT_VERSION}-windows)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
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
endif()
include(CPack)
