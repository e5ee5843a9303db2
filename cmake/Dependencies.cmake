# Every library comes from a Debian package that scripts/setup installs. Each is looked for only where
# something uses it, so a build without tests, benchmarks or the server needs none of theirs.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(SDL2 REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(SYSTEMD REQUIRED IMPORTED_TARGET libsystemd)
find_path(STB_INCLUDE_DIR stb_image.h PATHS /usr/include/stb REQUIRED)
find_path(GLM_INCLUDE_DIR glm/glm.hpp REQUIRED)

# libcurl is opened when the first HTTPS exchange starts (platform/net/curl_library.h), so the build takes
# only its headers.
add_library(pondrel_curl_headers INTERFACE)
target_include_directories(pondrel_curl_headers SYSTEM INTERFACE ${CURL_INCLUDE_DIRS})
target_link_libraries(pondrel_curl_headers INTERFACE ${CMAKE_DL_LIBS})

add_library(pondrel_stb INTERFACE)
target_include_directories(pondrel_stb SYSTEM INTERFACE ${STB_INCLUDE_DIR})

# Bullet, for the physics module once it has code.
add_library(pondrel_bullet INTERFACE)
file(GLOB PONDREL_PHYSICS_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/physics/*.cpp)
if(PONDREL_PHYSICS_SOURCES)
  find_package(Bullet REQUIRED)
  target_include_directories(pondrel_bullet SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS})
  target_link_libraries(pondrel_bullet INTERFACE ${BULLET_LIBRARIES})
endif()

if(PONDREL_BUILD_TESTS)
  find_package(GTest REQUIRED)
  # The remote settings tests serve HTTPS from loopback.
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
if(PONDREL_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
# SQLite is the backup server's (server/CMakeLists.txt looks for it when the server is built).
