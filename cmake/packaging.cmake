# The Windows package: a ZIP with both programs and a short README, made by
# `cmake --build <dir> --target package` in a Windows build.
if(NOT WIN32)
  return()
endif()

# Windows users read it in Notepad: CR LF line ends.
configure_file(${PROJECT_SOURCE_DIR}/packaging/README-windows.txt
               ${PROJECT_BINARY_DIR}/packaging/README.txt
               @ONLY NEWLINE_STYLE WIN32)
install(FILES ${PROJECT_BINARY_DIR}/packaging/README.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME kalejdor-siatkon)
set(CPACK_PACKAGE_VENDOR "Kalejdor i Siatkon")
set(CPACK_PACKAGE_FILE_NAME kalejdor-siatkon-${PROJECT_VERSION}-windows)
set(CPACK_STRIP_FILES ON)
include(CPack)
