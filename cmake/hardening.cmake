# The hardening a Debian package's programs are built with: stack protector,
# fortified C library calls, read-only relocations bound at start (-z relro
# -z now), position-independent executables, plus stack-clash protection and
# control-flow protection. The flags come from dpkg-buildflags where it is
# installed (so a distribution's newer choices are followed), else the same
# flags written out. Only for native Linux builds: mingw-w64 links ASLR and
# DEP into the Windows programs by itself.
#
# Left out of sanitizer and fuzzing builds (flags with -fsanitize): fortified
# calls bypass the sanitizers' own checks of the same calls. -DHARDENING=OFF
# leaves the flags out of any build.
#
# A packager's flags win. Flags in the environment of the first configure
# (CXXFLAGS, LDFLAGS, CPPFLAGS: what a Debian build exports from
# dpkg-buildflags) are the whole choice, and nothing is added that could
# undo one of them (-fPIE against hardening=-all's no-pie choice): HARDENING
# is then off by default, and CPPFLAGS, which CMake itself does not read,
# is passed on as given. DEB_BUILD_MAINT_OPTIONS alone is asked of
# dpkg-buildflags as it stands.
set(caller_flags "")
foreach(variable CXXFLAGS LDFLAGS CPPFLAGS)
  if(DEFINED ENV{${variable}})
    list(APPEND caller_flags ${variable})
  endif()
endforeach()
if(caller_flags)
  set(hardening_default OFF)
else()
  set(hardening_default ON)
endif()
option(HARDENING "Build with the distribution's hardening flags" ${hardening_default})
if(caller_flags AND NOT DEFINED CACHE{CALLER_CPPFLAGS})
  set(CALLER_CPPFLAGS "$ENV{CPPFLAGS}" CACHE STRING
      "Preprocessor flags of the first configure's environment (CMake reads no CPPFLAGS)")
endif()
if(CALLER_CPPFLAGS AND NOT MSVC)
  separate_arguments(given UNIX_COMMAND "${CALLER_CPPFLAGS}")
  add_compile_options(${given})
endif()
if(NOT HARDENING OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR MSVC
   OR CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  return()
endif()

include(CheckCXXCompilerFlag)
include(CheckPIESupported)

# hardening_flags(OUT KIND PATTERN FALLBACK...): the flags of KIND
# (CPPFLAGS, CXXFLAGS, LDFLAGS) that dpkg-buildflags gives with every
# hardening feature on and that match PATTERN; FALLBACK when it is missing.
# Its other flags (-g, -O2, the build folder's -ffile-prefix-map) are the
# build type's business and would make two build folders differ.
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(DEFINED ENV{DEB_BUILD_MAINT_OPTIONS})
  set(maint_options "$ENV{DEB_BUILD_MAINT_OPTIONS}")
else()
  set(maint_options hardening=+all)
endif()
function(hardening_flags out kind pattern)
  set(flags ${ARGN})
  if(DPKG_BUILDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=${maint_options}"
              ${DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE given OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE status)
    if(status EQUAL 0)
      separate_arguments(given UNIX_COMMAND "${given}")
      set(flags "")
      foreach(flag ${given})
        if(flag MATCHES "${pattern}")
          list(APPEND flags ${flag})
        endif()
      endforeach()
    endif()
  endif()
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

hardening_flags(fortify CPPFLAGS "^-D_FORTIFY_SOURCE" -D_FORTIFY_SOURCE=2)
# (dpkg-buildflags gives its choice on PIE, e.g. no-pie under hardening=-pie,
# as an option naming a compiler driver file of dpkg's own: any flag whose
# value is a file in /usr/share/dpkg/ is kept.)
hardening_flags(compile CXXFLAGS
  "^-(fstack-protector|fstack-clash-protection|fcf-protection|Wformat|Werror=format-security|Wdate-time|[a-z]+=/usr/share/dpkg/)"
  -fstack-protector-strong -Wformat -Werror=format-security)
hardening_flags(link LDFLAGS "^-(Wl,-z,|[a-z]+=/usr/share/dpkg/)" -Wl,-z,relro -Wl,-z,now)

# The packager's DEB_BUILD_MAINT_OPTIONS is followed as dpkg-buildflags
# reads it, without these extras.
if(NOT DEFINED ENV{DEB_BUILD_MAINT_OPTIONS})
  foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "HAVE${flag}" have)
    check_cxx_compiler_flag(${flag} ${have})
    if(${have} AND NOT flag IN_LIST compile)
      list(APPEND compile ${flag})
    endif()
  endforeach()
endif()

# Fortified calls need an optimised build; a compiler that defines the
# macro itself (Ubuntu's) would warn of its redefinition.
if(fortify)
  list(PREPEND fortify -U_FORTIFY_SOURCE)
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:${fortify}>")
endif()
add_compile_options(${compile})
add_link_options(${link})

if(NOT compile MATCHES "no-pie")
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()
