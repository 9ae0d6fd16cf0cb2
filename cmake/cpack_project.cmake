# Read by cpack for each package it makes (CPACK_PROJECT_CONFIG_FILE).
#
# Reproducible packages: every time stamp in them (archive members, the
# .deb's ar members and gzip headers, the PE header of a stripped .exe) is
# SOURCE_DATE_EPOCH, the time of the last commit unless it is set, or the
# date of the changelog's newest entry in sources without git history.
# ZIP entries hold local time: in UTC they are the same everywhere.
include(${CMAKE_CURRENT_LIST_DIR}/source_date_epoch.cmake)
source_date_epoch(epoch "${CPACK_GIT_PROGRAM}" "${CPACK_SOURCE_TREE}" ${CPACK_RELEASE_EPOCH})
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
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
