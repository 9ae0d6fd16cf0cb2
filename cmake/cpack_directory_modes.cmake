# Run by cpack after it has installed a package's files into its staging
# folder (CPACK_PRE_BUILD_SCRIPTS). The folders there are made under the
# umask of cpack's process (0750 under umask 027, which would keep users out
# of the installed folders and make two builds differ): every folder becomes
# 0755, as a package's folders are. The files' modes are set by the install
# rules. The `package` target runs cpack under umask 022 anyway (it also
# sets the modes of the .deb's own members); this covers a direct `cpack`.
file(GLOB_RECURSE folders LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
list(APPEND folders "${CPACK_TEMPORARY_DIRECTORY}")
foreach(folder ${folders})
  if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
    file(CHMOD "${folder}" DIRECTORY_PERMISSIONS
         OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
         WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
