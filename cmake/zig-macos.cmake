# Cross-compiles the macOS program with zig (cmake/zig.cmake), for arm64 or,
# with VORNEK_MACOS_ARCH=x86_64, for Intel Macs. macOS 13.3 at least: the
# first whose C++ library formats floats (std::to_chars). Apple's linker
# makes no static programs, and libcups is not here: the print helper is
# compiled against the CUPS headers (VORNEK_CUPS_HEADERS) but not linked.
set(CMAKE_SYSTEM_NAME Darwin)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VORNEK_MACOS_ARCH)
if(NOT VORNEK_MACOS_ARCH)
  set(VORNEK_MACOS_ARCH arm64)
endif()
set(CMAKE_SYSTEM_PROCESSOR ${VORNEK_MACOS_ARCH})
if(VORNEK_MACOS_ARCH STREQUAL "arm64")
  set(vornek_zig_target aarch64-macos.13.3-none)
else()
  set(vornek_zig_target ${VORNEK_MACOS_ARCH}-macos.13.3-none)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/zig.cmake)
