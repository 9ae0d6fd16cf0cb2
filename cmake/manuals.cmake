# Manual pages kadrun(1) and rubrik(1), in English and in Polish, installed
# gzip-compressed as Debian keeps them. The Windows package carries plain
# text guides instead (cmake/packaging.cmake).
if(WIN32)
  return()
endif()

set(MANUAL_SOURCE_DIR ${PROJECT_SOURCE_DIR}/docs/man)
find_program(GZIP_PROGRAM gzip)
set(manual_outputs "")
# English pages sit in docs/man and go to man1; a translation sits in
# docs/man/<language> and goes to <language>/man1.
foreach(language en pl)
  if(language STREQUAL "en")
    set(subdir "")
  else()
    set(subdir "/${language}")
  endif()
  set(install_dir ${CMAKE_INSTALL_MANDIR}${subdir}/man1)
  foreach(page kadrun.1 rubrik.1)
    set(source ${MANUAL_SOURCE_DIR}${subdir}/${page})
    if(GZIP_PROGRAM)
      set(copy ${PROJECT_BINARY_DIR}/man${subdir}/${page})
      add_custom_command(OUTPUT ${copy}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
        COMMAND ${GZIP_PROGRAM} -9 -n -f ${copy}
        DEPENDS ${source}
        COMMENT "Compressing manual page ${language}/${page}"
        VERBATIM)
      list(APPEND manual_outputs ${copy}.gz)
      install(FILES ${copy}.gz DESTINATION ${install_dir})
    else()
      install(FILES ${source} DESTINATION ${install_dir})
    endif()
  endforeach()
endforeach()
add_custom_target(manuals ALL DEPENDS ${manual_outputs})
# A build of just the programs can be installed as well: their pages come
# with them.
add_dependencies(kadrun manuals)
add_dependencies(rubrik manuals)
