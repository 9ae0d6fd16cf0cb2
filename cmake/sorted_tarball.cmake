# Writes the .tar.gz again, its members in name order, after cpack (the
# `package` target runs it): CPack's archive generator adds them in the
# order the file system lists its staging folder, which differs from one
# file system to the next (reprotest's fileordering variation shows it).
# GNU tar writes the same staging folder sorted, every member owned by
# root and dated SOURCE_DATE_EPOCH, and gzip -n stores no name or time.
#     cmake -DFOLDER=... -DNAME=... -DGIT=... -DSOURCE_TREE=...
#           -DFALLBACK_EPOCH=... -P cmake/sorted_tarball.cmake
include(${CMAKE_CURRENT_LIST_DIR}/source_date_epoch.cmake)
source_date_epoch(epoch "${GIT}" "${SOURCE_TREE}" ${FALLBACK_EPOCH})
file(GLOB staged LIST_DIRECTORIES true "${FOLDER}/_CPack_Packages/*/TGZ/${NAME}")
list(LENGTH staged count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "sorted tarball: not one staging folder ${NAME}: ${staged}")
endif()
get_filename_component(parent "${staged}" DIRECTORY)
find_program(TAR_PROGRAM tar REQUIRED)
find_program(GZIP_PROGRAM gzip REQUIRED)
execute_process(
  COMMAND ${TAR_PROGRAM} --sort=name --format=gnu --owner=0 --group=0
          --numeric-owner --mtime=@${epoch} -C "${parent}" -cf - "${NAME}"
  COMMAND ${GZIP_PROGRAM} -9 -n
  OUTPUT_FILE "${FOLDER}/${NAME}.tar.gz.new"
  RESULTS_VARIABLE statuses)
if(NOT statuses STREQUAL "0;0")
  message(FATAL_ERROR "sorted tarball: tar | gzip failed: ${statuses}")
endif()
file(RENAME "${FOLDER}/${NAME}.tar.gz.new" "${FOLDER}/${NAME}.tar.gz")
