# Warnings are errors on the project's own targets only; toolkit headers come in as SYSTEM.
function(tesvine_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
endfunction()
