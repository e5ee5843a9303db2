# Precompiled headers: the standard and third-party headers most files parse, built once per build tree and
# shared by every target that compiles with the same flags. Never one of our own headers: an edit to it would
# rebuild every file.
set(PONDREL_PCH_STANDARD <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring>
  <filesystem> <functional> <map> <memory> <mutex> <optional> <string> <string_view> <unordered_map> <utility>
  <vector>)
set(PONDREL_PCH_GLM <glm/glm.hpp> <glm/gtc/quaternion.hpp> <glm/gtc/matrix_transform.hpp>)

# The game's libraries and executables: glm is in every file that does maths, JSON only in the save file, the
# remote settings, the reminders, the analytics and the app's settings (elsewhere it would cost more to load
# than it saves).
function(pondrel_pch_target name)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp "")
  add_library(${name} OBJECT ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  target_include_directories(${name} SYSTEM PRIVATE ${GLM_INCLUDE_DIR})
  target_precompile_headers(${name} PRIVATE ${ARGN})
endfunction()
pondrel_pch_target(pondrel_pch ${PONDREL_PCH_STANDARD} ${PONDREL_PCH_GLM})
pondrel_pch_target(pondrel_pch_json ${PONDREL_PCH_STANDARD} ${PONDREL_PCH_GLM} <nlohmann/json.hpp>)
target_link_libraries(pondrel_pch_json PRIVATE nlohmann_json::nlohmann_json)

# pondrel_use_pch(target [JSON])
function(pondrel_use_pch target)
  if(ARGN STREQUAL "JSON")
    target_precompile_headers(${target} REUSE_FROM pondrel_pch_json)
  else()
    target_precompile_headers(${target} REUSE_FROM pondrel_pch)
  endif()
endfunction()
