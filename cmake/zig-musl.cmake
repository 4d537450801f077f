# Cross-compiles a Linux program against musl with zig (cmake/zig.cmake):
# static, with libc++, the C library of Alpine and of small systems.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(vornek_zig_target x86_64-linux-musl)
include(${CMAKE_CURRENT_LIST_DIR}/zig.cmake)
