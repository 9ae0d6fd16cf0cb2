# Makes the Windows installer from the ZIP, after cpack (the `package`
# target runs it): cmake -DZIP=... -DMSI=... ... -P cmake/msi.cmake
#
# The MSI holds the ZIP's files as they are, unpacked into a staging
# folder. wixl writes the database; msibuild then sets the summary's
# package code (from the ZIP's bytes, so two builds of one commit agree),
# adds the PATH entry (packaging/windows/Environment.idt: `=-*PATH` sets
# the system variable on install and takes it away on removal, `[~];`
# appends to it), and packaging/windows/msi_times.py sets the summary's
# times to SOURCE_DATE_EPOCH. The result is byte-identical from build to
# build.
foreach(variable ZIP MSI WXS ICON IDT WIXL MSIBUILD MSIINFO PYTHON TIMES_SCRIPT STAGE
        UPGRADE_CODE VERSION SOURCE_TREE FALLBACK_EPOCH)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "cmake/msi.cmake needs -D${variable}=...")
  endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/source_date_epoch.cmake)
source_date_epoch(epoch "${GIT}" "${SOURCE_TREE}" ${FALLBACK_EPOCH})
# The cabinet keeps each file's local time: in UTC it is the same everywhere.
set(ENV{TZ} UTC)
set(ENV{SOURCE_DATE_EPOCH} ${epoch})

file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}")
file(ARCHIVE_EXTRACT INPUT "${ZIP}" DESTINATION "${STAGE}")
# The cabinet keeps each file's time: SOURCE_DATE_EPOCH for all, as in the
# ZIP (an extracted file is not always given its entry's time).
file(GLOB staged "${STAGE}/*")
find_program(TOUCH_PROGRAM touch REQUIRED)
execute_process(COMMAND "${TOUCH_PROGRAM}" -d @${epoch} ${staged} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "MSI: cannot date the staged files")
endif()
# wixl takes files by paths relative to the .wxs only.
file(COPY "${WXS}" "${ICON}" DESTINATION "${STAGE}/msi")
get_filename_component(wxs_name "${WXS}" NAME)

# run(STEP COMMAND...): a step that must succeed. It runs beside the .wxs,
# so that a path relative to the folder or to the .wxs means one file.
function(run step)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${STAGE}/msi"
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "MSI: ${step} failed (${status}):\n${out}")
  endif()
endfunction()

file(REMOVE "${MSI}")
run("wixl" "${WIXL}" --arch x64 -o "${MSI}" "${wxs_name}")
file(SHA256 "${ZIP}" zip_hash)
string(UUID package_code NAMESPACE ${UPGRADE_CODE} NAME "package ${zip_hash}"
       TYPE SHA1 UPPER)
# (Not through run(): the template "x64;1033" must stay one argument.)
execute_process(
  COMMAND "${MSIBUILD}" "${MSI}" -s "Kalejdor i Siatkon ${VERSION}"
          "Kalejdor and Siatkon contributors" x64\;1033 "{${package_code}}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "MSI: msibuild -s failed (${status})")
endif()
run("msibuild -i Environment.idt" "${MSIBUILD}" "${MSI}" -i "${IDT}")
run("msi_times.py" "${PYTHON}" "${TIMES_SCRIPT}" "${MSIINFO}" "${MSI}" ${epoch})
file(REMOVE_RECURSE "${STAGE}")
message(STATUS "MSI: ${MSI} generated.")
