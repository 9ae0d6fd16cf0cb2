# Read by cpack for each package it makes (CPACK_PROJECT_CONFIG_FILE).
#
# Reproducible packages: every time stamp in them (archive members, the
# .deb's ar members and gzip headers, the PE header of a stripped .exe) is
# SOURCE_DATE_EPOCH, the time of the last commit unless it is set, or the
# date of the changelog's newest entry in sources without git history.
# ZIP entries hold local time: in UTC they are the same everywhere.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} OR "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(epoch "")
  if(CPACK_GIT_PROGRAM AND EXISTS "${CPACK_SOURCE_TREE}/.git")
    execute_process(
      COMMAND "${CPACK_GIT_PROGRAM}" -C "${CPACK_SOURCE_TREE}" log -1 --format=%ct
      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE status ERROR_QUIET)
    if(NOT status EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
      set(epoch "")
    endif()
  endif()
  if(epoch STREQUAL "")
    set(epoch ${CPACK_RELEASE_EPOCH})
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
set(ENV{TZ} UTC)

# Each package's parts (components): the .deb its Debian files, the
# .tar.gz the plain licence and changelog.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(parts ${CPACK_DEB_PARTS})
elseif(CPACK_GENERATOR STREQUAL "TGZ")
  set(parts ${CPACK_TGZ_PARTS})
else()
  set(parts ALL)
endif()
set(CPACK_INSTALL_CMAKE_PROJECTS "")
foreach(part ${parts})
  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS
       "${CPACK_BUILD_TREE}" "${CPACK_PROJECT}" "${part}" "/")
endforeach()
