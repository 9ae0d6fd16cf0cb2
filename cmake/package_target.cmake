# CPack's settings, and the `package` target that runs it under umask 022.
# The modes of what cpack writes itself (its staging folders, the .deb's ar
# members) come from the umask of its process; the built-in target would
# take the builder's (027 is common) and make packages that differ from
# build to build, with folders that users cannot read. The settings go to a
# file of another name than CPackConfig.cmake, so that CMake does not add
# its own `package` target beside this one.
set(CPACK_OUTPUT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackPackages.cmake)
# A build folder configured before this file existed still holds CMake's
# own CPackConfig.cmake, and while it is there the name `package` is
# reserved.
file(REMOVE ${PROJECT_BINARY_DIR}/CPackConfig.cmake)
include(CPack)
find_program(SH_PROGRAM sh)
if(SH_PROGRAM)
  set(run_cpack ${SH_PROGRAM} -c "umask 022 && exec \"$0\" --config \"$1\""
                ${CMAKE_CPACK_COMMAND} ${CPACK_OUTPUT_CONFIG_FILE})
else()
  set(run_cpack ${CMAKE_CPACK_COMMAND} --config ${CPACK_OUTPUT_CONFIG_FILE})
endif()
string(JOIN "," release_files ${PACKAGE_RELEASE_FILES})
# PACKAGE_AFTER_CPACK: further commands (the MSI), each led by COMMAND;
# PACKAGE_RELEASE_FILES: the names that SHA256SUMS lists.
add_custom_target(package
  COMMAND ${run_cpack}
  ${PACKAGE_AFTER_CPACK}
  COMMAND ${CMAKE_COMMAND} -DFOLDER=${PROJECT_BINARY_DIR} -DFILES=${release_files}
          -P ${PROJECT_SOURCE_DIR}/cmake/checksums.cmake
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
  COMMENT "Making the packages"
  USES_TERMINAL VERBATIM)
# What the packages install is built first (with Makefiles cpack would
# build everything itself, with Ninja it does not).
foreach(part kadrun rubrik manuals debian_docs)
  if(TARGET ${part})
    add_dependencies(package ${part})
  endif()
endforeach()
