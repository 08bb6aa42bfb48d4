# Warnings are errors on the project's own targets only; toolkit headers come in as SYSTEM.
function(tesvine_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
  # GCC 12's -Wrestrict misfires inside libstdc++'s string concatenation once -O3 inlines
  # it (GCC bug 105329), reporting copies that cannot happen.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()
