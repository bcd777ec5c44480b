# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the -posix
# compilers, whose C++ library has std::thread). Libraries are looked up in
# LUMIVANE_WINDOWS_PREFIX (build-windows/prefix by default) and in the
# compiler's own sysroot only; test programs run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LUMIVANE_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LUMIVANE_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LUMIVANE_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${LUMIVANE_MINGW}-windres)
set(CMAKE_ASM_NASM_COMPILER nasm)

if(NOT LUMIVANE_WINDOWS_PREFIX)
  if(DEFINED ENV{LUMIVANE_WINDOWS_PREFIX})
    set(LUMIVANE_WINDOWS_PREFIX $ENV{LUMIVANE_WINDOWS_PREFIX})
  else()
    get_filename_component(LUMIVANE_WINDOWS_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../build-windows/prefix" ABSOLUTE)
  endif()
endif()
# Passed on to the try_compile projects CMake makes while it configures.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES LUMIVANE_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH ${LUMIVANE_WINDOWS_PREFIX} /usr/${LUMIVANE_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static libraries only, so that every program is one file.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

# One self-contained executable: the compiler's runtime and the threads
# library linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

set(CMAKE_CROSSCOMPILING_EMULATOR wine)
