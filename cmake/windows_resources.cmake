# Windows resources of both programs: version information (Properties,
# Details), an application manifest (supported Windows versions, long paths,
# no elevation) and an icon drawn by packaging/windows/draw_icons.py.
# tests/tools/check_exe_resources.py reads them back from the built files.
if(NOT WIN32)
  return()
endif()
enable_language(RC)
find_package(Python3 COMPONENTS Interpreter REQUIRED)

set(RESOURCE_SOURCE_DIR ${PROJECT_SOURCE_DIR}/packaging/windows)
set(COMPANY "Kalejdor and Siatkon contributors")
set(COPYRIGHT "Copyright (c) 2026 Kalejdor and Siatkon contributors")

# windows_resources(TARGET PRODUCT VERSION DESCRIPTION)
function(windows_resources target product version description)
  set(PROGRAM ${target})
  set(PRODUCT ${product})
  set(VERSION ${version})
  set(DESCRIPTION ${description})
  string(REPLACE "." ";" parts "${version}.0.0")
  list(SUBLIST parts 0 4 parts)
  string(JOIN "," VERSION_COMMAS ${parts})
  string(JOIN "." VERSION_DOTS ${parts})
  set(out ${PROJECT_BINARY_DIR}/resources/${target})
  set(ICON ${out}.ico)
  set(MANIFEST ${out}.manifest)
  configure_file(${RESOURCE_SOURCE_DIR}/program.manifest.in ${MANIFEST} @ONLY)
  configure_file(${RESOURCE_SOURCE_DIR}/program.rc.in ${out}.rc @ONLY)
  add_custom_command(OUTPUT ${ICON}
    COMMAND ${Python3_EXECUTABLE} ${RESOURCE_SOURCE_DIR}/draw_icons.py ${target} ${ICON}
    DEPENDS ${RESOURCE_SOURCE_DIR}/draw_icons.py
    COMMENT "Drawing the icon of ${target}.exe"
    VERBATIM)
  add_custom_target(${target}_icon DEPENDS ${ICON})
  add_dependencies(${target} ${target}_icon)
  # The resource compiler's own scan does not see the files the script
  # names: the object is remade when they change.
  target_sources(${target} PRIVATE ${out}.rc)
  set_source_files_properties(${out}.rc TARGET_DIRECTORY ${target}
    PROPERTIES OBJECT_DEPENDS "${ICON};${MANIFEST}")
endfunction()

windows_resources(kadrun Kalejdor 1.5 "Kalejdor: pokaz zdjęć jako strony HTML")
windows_resources(rubrik Siatkon 2.4 "Siatkon: tabela HTML z pliku tekstowego")
