# Writes a C++ source that holds text files as character arrays, so that the
# program carries them (shaders) and reads no file at run time.
#
# Script mode (cmake -P), with:
#   OUTPUT     the .cpp to write
#   HEADER     the header that declares the arrays, as the source includes it
#   NAMESPACE  the namespace of the arrays
#   ENTRIES    NAME=FILE pairs separated by "|": one array NAME per FILE
#
# Each file goes in as a raw string literal; a file that holds the
# literal's closing sequence stops the build with its name.
foreach(var OUTPUT HEADER NAMESPACE ENTRIES)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "EmbedText.cmake: ${var} is not set")
  endif()
endforeach()

set(delimiter "embedded")
string(REPLACE "|" ";" entries "${ENTRIES}")
set(body "// Written by cmake/EmbedText.cmake at build time from the files named below; do not edit.\n")
string(APPEND body "#include \"${HEADER}\"\n\nnamespace ${NAMESPACE} {\n")
foreach(entry IN LISTS entries)
  string(FIND "${entry}" "=" split)
  string(SUBSTRING "${entry}" 0 ${split} name)
  math(EXPR from "${split} + 1")
  string(SUBSTRING "${entry}" ${from} -1 file)
  file(READ "${file}" text)
  string(FIND "${text}" ")${delimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${file} holds \")${delimiter}\"\", which ends the raw string it is embedded in")
  endif()
  get_filename_component(shown "${file}" NAME)
  string(APPEND body "\n// ${shown}\nconst char ${name}[] = R\"${delimiter}(${text})${delimiter}\";\n")
endforeach()
string(APPEND body "\n}  // namespace ${NAMESPACE}\n")

file(WRITE "${OUTPUT}" "${body}")
