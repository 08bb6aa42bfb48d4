# What the Windows cross build needs beyond the portable project: the JSON headers (header
# only, so the host's copy serves, without the rest of the host's include folder), no GTK,
# and every test program run through Wine.
if(TESVINE_SANITIZE)
  message(FATAL_ERROR "The sanitizer builds are Linux builds")
endif()
set(TESVINE_BUILD_GTK OFF CACHE BOOL "" FORCE)

find_path(TESVINE_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
          REQUIRED)
set(json_dir ${CMAKE_BINARY_DIR}/cross-include)
file(MAKE_DIRECTORY ${json_dir})
file(CREATE_LINK ${TESVINE_JSON_INCLUDE}/nlohmann ${json_dir}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${json_dir}
  INTERFACE_INCLUDE_DIRECTORIES ${json_dir})

# No mingw runtime DLL beside the executable: the C++ runtime, libgcc and winpthread are
# linked in.
add_link_options(-static -static-libgcc -static-libstdc++)

# Tests run under Wine, in a prefix of this build folder.
set(TESVINE_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tools/wine-run ${TESVINE_WINE_PREFIX})
