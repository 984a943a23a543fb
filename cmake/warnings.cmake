# Every target of the project builds with these warnings; the win32 product build
# must stay free of them.
function(tarq_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
endfunction()
