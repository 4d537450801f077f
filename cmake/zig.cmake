# Cross-compiles with zig 0.11 (scripts/zig installs it), for the target
# that the toolchain file including this one names in vornek_zig_target.
# zig brings the target's C library headers and builds libc++ for it.
execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../scripts/zig path
                OUTPUT_VARIABLE zig OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE zig_missing)
if(zig_missing)
  message(FATAL_ERROR "zig 0.11 is not installed: run scripts/zig install")
endif()
set(CMAKE_C_COMPILER ${zig} cc -target ${vornek_zig_target})
set(CMAKE_CXX_COMPILER ${zig} c++ -target ${vornek_zig_target})
set(CMAKE_AR ${CMAKE_CURRENT_LIST_DIR}/zig-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${CMAKE_CURRENT_LIST_DIR}/zig-ranlib CACHE FILEPATH "")

# Nothing of the host's libraries or headers: what the target lacks is not
# found, rather than found for the wrong system.
set(CMAKE_FIND_ROOT_PATH ${CMAKE_CURRENT_LIST_DIR}/zig-has-no-root)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
