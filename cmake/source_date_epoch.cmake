# source_date_epoch(OUT GIT SOURCE_TREE FALLBACK): the packages' time stamp.
# SOURCE_DATE_EPOCH where it is set, else the time of the last commit, else
# FALLBACK (the date of the changelog's newest entry, for sources without
# git history). Shared by cmake/cpack_project.cmake and cmake/msi.cmake.
function(source_date_epoch out git source_tree fallback)
  if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
    set(${out} "$ENV{SOURCE_DATE_EPOCH}" PARENT_SCOPE)
    return()
  endif()
  set(epoch "")
  if(git AND EXISTS "${source_tree}/.git")
    execute_process(
      COMMAND "${git}" -C "${source_tree}" log -1 --format=%ct
      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE status ERROR_QUIET)
    if(NOT status EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
      set(epoch "")
    endif()
  endif()
  if(epoch STREQUAL "")
    set(epoch ${fallback})
  endif()
  set(${out} ${epoch} PARENT_SCOPE)
endfunction()
