# SPDX-License-Identifier: MIT
# The layers each build as a library of their own that sees only its own
# headers and those of the layers below it: a target's include folder is a
# view below the build folder holding symbolic links to the paths the layer
# offers, so that including a header from a layer above fails to build.
#
# mervane_layer_view(TARGET path...): the target offers the paths (files or
# folders, relative to the source folder) to itself and to whatever links it.
function(mervane_layer_view target)
  set(view ${CMAKE_BINARY_DIR}/layers/${target})
  foreach(path ${ARGN})
    get_filename_component(folder ${view}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${path} ${view}/${path} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${view})
endfunction()
