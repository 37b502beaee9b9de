# Prints the sources under ROOT/src/ that the compile database DATABASE
# compiles, one a line (tools/tidy). CMake reads the JSON so the script needs
# no other parser.
file(READ "${DATABASE}" json)
string(JSON count LENGTH "${json}")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON file GET "${json}" ${i} file)
  string(FIND "${file}" "${ROOT}/src/" at)
  if(at EQUAL 0 AND file MATCHES "\\.cpp$")
    message(NOTICE "${file}")
  endif()
endforeach()
