# The web build with Debian's emscripten (3.1.6): the program as
# WebAssembly for a browser tab and for Node.js. emscripten runs node for
# its last optimisations, and a Node.js that is not Debian's finds
# Debian's modules there only through NODE_PATH.
set(vornek_emscripten_root "$ENV{EMSCRIPTEN}")
if(NOT vornek_emscripten_root)
  set(vornek_emscripten_root /usr/share/emscripten)
endif()
include(${vornek_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake)
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env
    NODE_PATH=/usr/share/nodejs)
