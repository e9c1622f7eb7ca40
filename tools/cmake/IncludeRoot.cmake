# A target's include path holds only what the target may use. The tree's
# root is never on it: each room of the tree gets a root of its own in the
# build folder, holding nothing but a link to that room (or to some of its
# files), so that "platform/<room>/…" resolves there and nothing else does.
#
#   include_root(<target> <PUBLIC|PRIVATE|INTERFACE> <path> [FOLDER <dir>] [FILES <file>…])
#
# <path> is how includes name the room ("platform/core"); <dir> the folder it
# links to (the current source folder by default); with FILES only those
# files of the folder are linked.
function(include_root target scope path)
  cmake_parse_arguments(ARG "" "FOLDER" "FILES" ${ARGN})
  if(NOT ARG_FOLDER)
    set(ARG_FOLDER ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(root ${CMAKE_BINARY_DIR}/include-roots/${target}-${scope})
  get_filename_component(parent ${root}/${path} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(ARG_FILES)
    file(MAKE_DIRECTORY ${root}/${path})
    foreach(file ${ARG_FILES})
      if(NOT EXISTS ${ARG_FOLDER}/${file})
        message(FATAL_ERROR "include_root: ${ARG_FOLDER}/${file} does not exist")
      endif()
      file(CREATE_LINK ${ARG_FOLDER}/${file} ${root}/${path}/${file} SYMBOLIC)
    endforeach()
  else()
    file(CREATE_LINK ${ARG_FOLDER} ${root}/${path} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()
