# Cross-compiles the tool for 64-bit Windows with MinGW-w64 (Debian package
# g++-mingw-w64-x86-64-posix), so that the Linux CI keeps the Windows build
# honest. Linked statically: the .exe runs without the MinGW runtime DLLs.
# (The C compiler is for GoogleTest, built from source for the test lane.)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
