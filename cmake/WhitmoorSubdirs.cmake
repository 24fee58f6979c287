# whitmoor_add_subdirectories([RECURSE]): adds every folder below the current one that has a
# CMakeLists.txt, in name order. RECURSE looks at every depth (for mirrored trees such as
# Tests/Server/Store); such trees keep CMakeLists.txt in their leaf folders only.
function(whitmoor_add_subdirectories)
  cmake_parse_arguments(ARG "RECURSE" "" "" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  else()
    file(GLOB lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  endif()
  list(SORT lists)
  foreach(list_file IN LISTS lists)
    get_filename_component(dir ${list_file} DIRECTORY)
    file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${dir})
    add_subdirectory(${dir} ${CMAKE_CURRENT_BINARY_DIR}/${rel})
  endforeach()
endfunction()
