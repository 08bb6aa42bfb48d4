# Turns files into a generated C++ source that holds each file's bytes as a constant,
# so page scripts and icon pixels travel inside the executable.
#   tesvine_embed(<target> NAMESPACE <ns> HEADER <name.h> FILES <symbol>=<path> ...)
function(tesvine_embed target)
  cmake_parse_arguments(EMBED "" "NAMESPACE;HEADER" "FILES" ${ARGN})
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/embedded/${target})
  set(header ${out_dir}/${EMBED_HEADER})
  set(source ${out_dir}/${target}_embedded.cpp)
  set(inputs)
  set(pairs)
  foreach(entry IN LISTS EMBED_FILES)
    string(REPLACE "=" ";" parts "${entry}")
    list(GET parts 0 symbol)
    list(GET parts 1 path)
    get_filename_component(path "${path}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND inputs ${path})
    list(APPEND pairs "${symbol}=${path}")
  endforeach()
  add_custom_command(
    OUTPUT ${header} ${source}
    COMMAND ${CMAKE_COMMAND} -DNAMESPACE=${EMBED_NAMESPACE} -DHEADER=${header} -DSOURCE=${source}
            "-DPAIRS=${pairs}" -P ${PROJECT_SOURCE_DIR}/cmake/EmbedFilesScript.cmake
    DEPENDS ${inputs} ${PROJECT_SOURCE_DIR}/cmake/EmbedFilesScript.cmake
    COMMENT "Embedding files into ${target}"
    VERBATIM)
  add_library(${target} STATIC ${source} ${header})
  target_include_directories(${target} PUBLIC ${out_dir})
endfunction()
