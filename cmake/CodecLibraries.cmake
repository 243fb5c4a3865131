# SPDX-License-Identifier: MIT
# The photo codec libraries (HEIF, AVIF, WebP, JPEG XL) are not linked: the
# engine opens them the first time a picture needs them
# (platform/codecs/photo/SharedLibrary.h), so that a run that never reads or writes
# those formats does not pay for loading them and their video codecs at
# start. The build compiles against their headers and passes each library's
# soname (never a path of this machine: the installed program finds them
# through the normal library path); the Debian package depends on the
# packages that hold them, which the shared-library scan no longer finds.
#
# Sets MERVANE_CODEC_SONAMES (compile definitions MERVANE_LIB<NAME>_SONAME)
# and MERVANE_CODEC_PACKAGES (Debian package names, where dpkg knows them).

set(MERVANE_CODEC_MODULES libheif libavif libwebp libwebpdemux libwebpmux libjxl libjxl_threads)
pkg_check_modules(PHOTOCODECS REQUIRED IMPORTED_TARGET ${MERVANE_CODEC_MODULES})

find_program(MERVANE_READELF NAMES readelf ${CMAKE_READELF} REQUIRED)
find_program(MERVANE_DPKG_QUERY dpkg-query)

set(MERVANE_CODEC_SONAMES)
set(MERVANE_CODEC_PACKAGES)
foreach(module ${MERVANE_CODEC_MODULES})
  # The library the build found: lib<name>.so in the modules' link line.
  set(library)
  foreach(candidate ${PHOTOCODECS_LINK_LIBRARIES})
    get_filename_component(candidate_name ${candidate} NAME)
    if(candidate_name STREQUAL "${module}.so")
      set(library ${candidate})
    endif()
  endforeach()
  if(NOT library)
    message(FATAL_ERROR "${module}.so is not among the libraries pkg-config names: ${PHOTOCODECS_LINK_LIBRARIES}")
  endif()
  execute_process(COMMAND ${MERVANE_READELF} -d ${library}
    OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed ERROR_QUIET)
  if(failed OR NOT dynamic MATCHES "\\(SONAME\\)[^\n]*\\[([^]\n]+)\\]")
    message(FATAL_ERROR "${library} has no soname")
  endif()
  set(soname ${CMAKE_MATCH_1})
  string(TOUPPER ${module} name)
  list(APPEND MERVANE_CODEC_SONAMES MERVANE_${name}_SONAME="${soname}")

  if(MERVANE_DPKG_QUERY)
    get_filename_component(folder ${library} DIRECTORY)
    execute_process(COMMAND ${MERVANE_DPKG_QUERY} -S ${folder}/${soname}
      OUTPUT_VARIABLE owner RESULT_VARIABLE failed ERROR_QUIET)
    # "libheif1:amd64: /usr/lib/x86_64-linux-gnu/libheif.so.1"
    if(NOT failed AND owner MATCHES "^([^:,]+)")
      list(APPEND MERVANE_CODEC_PACKAGES ${CMAKE_MATCH_1})
    else()
      message(WARNING "No Debian package holds ${folder}/${soname}: the package will not depend on it")
    endif()
  endif()
endforeach()
list(REMOVE_DUPLICATES MERVANE_CODEC_PACKAGES)
message(STATUS "Photo codec libraries, loaded when needed: ${MERVANE_CODEC_SONAMES}")
# For the Debian package's dependencies (debian/rules).
list(JOIN MERVANE_CODEC_PACKAGES ", " codec_depends)
file(WRITE ${CMAKE_BINARY_DIR}/codec-depends "${codec_depends}\n")
