# The WebAssembly build: emscripten's own toolchain file, found beside the
# emcc on the PATH (Debian's package emscripten, or an SDK), so that no
# machine's folders are written into the presets.
find_program(SPANREL_EMCC emcc REQUIRED)
get_filename_component(spanrel_emcc_real ${SPANREL_EMCC} REALPATH)
get_filename_component(spanrel_emscripten_root ${spanrel_emcc_real} DIRECTORY)
set(spanrel_emscripten_toolchain
    ${spanrel_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake)
if(NOT EXISTS ${spanrel_emscripten_toolchain})
    message(FATAL_ERROR "emscripten's toolchain file is not beside ${spanrel_emcc_real}")
endif()
include(${spanrel_emscripten_toolchain})

# Its JavaScript optimizer, run at the link, needs the acorn package, which a
# system's node keeps in a module folder of its own (Debian's node-acorn:
# /usr/share/nodejs) that node does not search unless told.
find_path(SPANREL_NODE_MODULES acorn/package.json
          PATHS ENV NODE_PATH /usr/share/nodejs /usr/lib/node_modules /usr/local/lib/node_modules
          NO_CMAKE_FIND_ROOT_PATH)
if(SPANREL_NODE_MODULES)
    set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${SPANREL_NODE_MODULES})
endif()
