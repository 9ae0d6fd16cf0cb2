# Prints the C++ compiler's own include folders, as CMake found them when it
# configured the build in BUILD, one a line (on standard error, as message()
# writes):   cmake -DBUILD=build-win -P tests/lanes/compiler_include_dirs.cmake
file(GLOB compiler_files "${BUILD}/CMakeFiles/*/CMakeCXXCompiler.cmake")
if(NOT compiler_files)
  message(FATAL_ERROR "${BUILD} is not a configured C++ build")
endif()
list(GET compiler_files 0 compiler_file)
include(${compiler_file})
foreach(dir IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
  message("${dir}")
endforeach()
