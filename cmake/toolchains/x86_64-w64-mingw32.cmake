# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (the posix-threads flavour,
# whose libstdc++ has std::thread and std::mutex; the win32 flavour has neither).
#
# The Windows builds of scripts/builds.sh ("windows", "validator-windows") name it as
# their CMAKE_TOOLCHAIN_FILE. EMBERLUNE_MINGW_PREFIX names a folder holding MinGW builds
# of the libraries Debian has no MinGW package for (libpng and libjpeg;
# scripts/windows/dependencies.sh makes it).

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(EMBERLUNE_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${EMBERLUNE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${EMBERLUNE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${EMBERLUNE_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${EMBERLUNE_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${EMBERLUNE_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

# The toolchain file is read again for every try_compile, which sees only the variables
# listed here.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES EMBERLUNE_MINGW_PREFIX)
set(EMBERLUNE_MINGW_PREFIX "${EMBERLUNE_MINGW_PREFIX}" CACHE PATH
    "Prefix with MinGW builds of the libraries Debian does not package for MinGW")

# Headers and libraries come from the MinGW sysroot and our prefix only; programs
# (juceaide, which generates sources during the build) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${EMBERLUNE_MINGW_TRIPLE})
if(EMBERLUNE_MINGW_PREFIX)
    list(APPEND CMAKE_FIND_ROOT_PATH "${EMBERLUNE_MINGW_PREFIX}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A Windows user has none of MinGW's runtime DLLs: libgcc, libstdc++ and winpthread go
# into each binary, which then imports only DLLs that ship with Windows.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Release binaries carry no symbols (MinGW's static runtime brings debug sections of its
# own, a few megabytes); RelWithDebInfo keeps them for debugging.
set(CMAKE_MODULE_LINKER_FLAGS_RELEASE_INIT "-s")
set(CMAKE_SHARED_LINKER_FLAGS_RELEASE_INIT "-s")
