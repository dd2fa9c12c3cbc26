# Helpers shared by the folders' CMakeLists.

# kestrix_library(NAME DIR [DEPS ...]): a static library of every .cpp below DIR.
function(kestrix_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${srcs} ${hdrs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${kestrix_generated_dir})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# kestrix_stage_program(TARGET): put a program into the staged install folder.
function(kestrix_stage_program target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KESTRIX_INSTALL_DIR})
endfunction()
