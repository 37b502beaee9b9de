# Third-party code of the browser build, compiled from source with the game
# (tools/web fetches the sources into build/web-deps/ and the web preset
# points here):
#   PARK_BULLET_DIR  Bullet's source tree (Debian's source package)
#   PARK_RECAST_DIR  Recast/Detour's source tree (Debian's source package,
#                    the same release the desktop links)
#   PARK_SQLITE_DIR  the folder holding sqlite3.c and sqlite3.h
#   PARK_HEADERS_DIR a folder with nlohmann/ and stb/ (Debian's headers)
#   PARK_FONTS_DIR   the folder holding DejaVuSans.ttf and DejaVuSans-Bold.ttf
# The same park_thirdparty target as the desktop's (cmake/Dependencies.cmake).
foreach(var PARK_BULLET_DIR PARK_RECAST_DIR PARK_SQLITE_DIR PARK_HEADERS_DIR PARK_FONTS_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set: configure the browser build with the web preset (tools/web)")
  endif()
  if(NOT IS_DIRECTORY "${${var}}")
    message(FATAL_ERROR "${var}: no folder ${${var}} (tools/web fetches it)")
  endif()
endforeach()

add_library(park_bullet STATIC
  ${PARK_BULLET_DIR}/src/btLinearMathAll.cpp
  ${PARK_BULLET_DIR}/src/btBulletCollisionAll.cpp
  ${PARK_BULLET_DIR}/src/btBulletDynamicsAll.cpp)
target_include_directories(park_bullet SYSTEM PUBLIC ${PARK_BULLET_DIR}/src)
target_compile_options(park_bullet PRIVATE -w)

# Recast builds the navigation mesh, Detour queries it, DetourCrowd walks
# agents over it: the three libraries the desktop takes from librecast.
file(GLOB PARK_RECAST_SOURCES
  ${PARK_RECAST_DIR}/Recast/Source/*.cpp
  ${PARK_RECAST_DIR}/Detour/Source/*.cpp
  ${PARK_RECAST_DIR}/DetourCrowd/Source/*.cpp)
add_library(park_recast STATIC ${PARK_RECAST_SOURCES})
target_include_directories(park_recast SYSTEM PUBLIC
  ${PARK_RECAST_DIR}/Recast/Include ${PARK_RECAST_DIR}/Detour/Include ${PARK_RECAST_DIR}/DetourCrowd/Include)
target_compile_options(park_recast PRIVATE -w)

add_library(park_sqlite STATIC ${PARK_SQLITE_DIR}/sqlite3.c)
target_include_directories(park_sqlite SYSTEM PUBLIC ${PARK_SQLITE_DIR})
# One thread, no extensions. WAL needs shared memory between connections,
# which the browser's file system does not give: the store keeps SQLite's
# rollback journal there, as safe for a single connection.
# Nor what the store never asks for (SQL's JSON functions, the deprecated
# calls, a cache shared between connections, progress callbacks): none
# changes the file format.
target_compile_definitions(park_sqlite PRIVATE
  SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION SQLITE_OMIT_WAL SQLITE_DEFAULT_MEMSTATUS=0
  SQLITE_OMIT_JSON SQLITE_OMIT_DEPRECATED SQLITE_OMIT_SHARED_CACHE SQLITE_OMIT_PROGRESS_CALLBACK)
# SQLite runs at a save, never in a frame's work: compiled for size, it
# takes 0.1 MB (brotli) off the page's download.
target_compile_options(park_sqlite PRIVATE -w -Oz)

add_library(park_thirdparty INTERFACE)
target_include_directories(park_thirdparty SYSTEM INTERFACE ${PARK_HEADERS_DIR} ${PARK_HEADERS_DIR}/stb)
target_link_libraries(park_thirdparty INTERFACE park_bullet park_recast park_sqlite)
