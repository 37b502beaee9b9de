# Third-party libraries, all from Debian packages (see tools/install-deps).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(SDL2 REQUIRED)
find_package(SDL2_mixer REQUIRED)
# Bullet's shipped CMake config is broken (relative paths): use pkg-config.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(GLESV2 REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(EGL IMPORTED_TARGET egl)

# Recast/Detour ship no CMake config.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIB Recast REQUIRED)
find_library(DETOUR_LIB Detour REQUIRED)
find_library(DETOUR_CROWD_LIB DetourCrowd REQUIRED)
find_path(STB_INCLUDE_DIR stb_truetype.h PATH_SUFFIXES stb REQUIRED)

add_library(park_thirdparty INTERFACE)
target_include_directories(park_thirdparty SYSTEM INTERFACE ${RECAST_INCLUDE_DIR} ${STB_INCLUDE_DIR})
target_link_libraries(park_thirdparty INTERFACE
  SQLite::SQLite3 nlohmann_json::nlohmann_json
  SDL2_mixer::SDL2_mixer SDL2::SDL2
  PkgConfig::BULLET PkgConfig::GLESV2
  ${DETOUR_CROWD_LIB} ${DETOUR_LIB} ${RECAST_LIB}
  Threads::Threads)
if(EGL_FOUND)
  target_link_libraries(park_thirdparty INTERFACE PkgConfig::EGL)
endif()
