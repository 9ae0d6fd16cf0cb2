# Writes SHA256SUMS beside the release files, in the form `sha256sum -c`
# reads ("HASH  NAME", names sorted), after cpack (the `package` target
# runs it): cmake -DFOLDER=... -DFILES=a,b -P cmake/checksums.cmake
# FILES are names in FOLDER, globbing patterns allowed; each must match,
# so a package that was not made is never left out unnoticed.
string(REPLACE "," ";" FILES "${FILES}")
set(lines "")
set(names "")
foreach(pattern ${FILES})
  file(GLOB found RELATIVE "${FOLDER}" "${FOLDER}/${pattern}")
  if(NOT found)
    message(FATAL_ERROR "SHA256SUMS: no ${pattern} in ${FOLDER}")
  endif()
  list(APPEND names ${found})
endforeach()
list(SORT names)
list(REMOVE_DUPLICATES names)
foreach(name ${names})
  file(SHA256 "${FOLDER}/${name}" hash)
  string(APPEND lines "${hash}  ${name}\n")
endforeach()
file(WRITE "${FOLDER}/SHA256SUMS" "${lines}")
message(STATUS "SHA256SUMS: ${names}")
