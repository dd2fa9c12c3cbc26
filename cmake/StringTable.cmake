# The string table's check and the ids it gives the compiler.
#
# resources/data/strings.txt is read here at configure time (and again whenever it changes):
#   - a line that the resource loader would refuse stops the configure, since one such line
#     makes the loader drop the whole table and every text of the program would be blank;
#   - so does an id given twice (one text would silently stand for the other) or an empty text;
#   - the ids that have a text are written to <build>/generated/resources/string_table.h,
#     against which resources/string_ids.h checks every named string id while it compiles.
set(kestrix_strings_file ${PROJECT_SOURCE_DIR}/resources/data/strings.txt)
set(kestrix_generated_dir ${PROJECT_BINARY_DIR}/generated)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${kestrix_strings_file})

file(READ ${kestrix_strings_file} kestrix_strings_text)
# The texts' own characters do not matter here; those that CMake's lists treat specially go.
foreach(special ";" "[" "]" "\\")
  string(REPLACE "${special}" "_" kestrix_strings_text "${kestrix_strings_text}")
endforeach()
string(REPLACE "\r\n" "\n" kestrix_strings_text "${kestrix_strings_text}")
string(REPLACE "\n" ";" kestrix_strings_lines "${kestrix_strings_text}")

set(kestrix_string_ids "")
set(kestrix_line_no 0)
foreach(line IN LISTS kestrix_strings_lines)
  math(EXPR kestrix_line_no "${kestrix_line_no} + 1")
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  if(NOT line MATCHES "^([0-9]+)\t(.*)$")
    message(FATAL_ERROR "${kestrix_strings_file}:${kestrix_line_no}: expected \"<id><TAB><text>\"")
  endif()
  math(EXPR id "${CMAKE_MATCH_1}")
  if(CMAKE_MATCH_2 STREQUAL "")
    message(FATAL_ERROR "${kestrix_strings_file}:${kestrix_line_no}: string ${id} has no text")
  endif()
  if(id IN_LIST kestrix_string_ids)
    message(FATAL_ERROR "${kestrix_strings_file}:${kestrix_line_no}: string ${id} is given twice")
  endif()
  list(APPEND kestrix_string_ids ${id})
endforeach()

list(SORT kestrix_string_ids COMPARE NATURAL)
list(JOIN kestrix_string_ids ", " kestrix_string_list)
file(WRITE ${kestrix_generated_dir}/resources/string_table.h.new
     "// Generated from resources/data/strings.txt by cmake/StringTable.cmake: the ids that have a\n"
     "// text. Do not edit.\n"
     "#pragma once\n\n"
     "namespace kestrix_strings {\n"
     "inline constexpr unsigned int kIdsWithText[] = {${kestrix_string_list}};\n"
     "}  // namespace kestrix_strings\n")
# Rewritten only when the ids change, so that a new text alone rebuilds nothing.
configure_file(${kestrix_generated_dir}/resources/string_table.h.new
               ${kestrix_generated_dir}/resources/string_table.h COPYONLY)
