# Compiler set-up shared by every target: warnings, ccache, sanitizers and
# source paths that read the same on every machine.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # Precompiled headers are only cached with these sloppiness settings; paths
  # under the source folder are hashed relative to it, so that checkouts in
  # other folders share the cache.
  # A precompiled header's ".sum" beside it stands for it in the hash of the
  # files that use it (cmake/pchChecksum.sh writes them).
  set(LANTHORN_CCACHE_ENV
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
      "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}" "CCACHE_NOHASHDIR=1" "CCACHE_PCH_EXTSUM=1")
  set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env ${LANTHORN_CCACHE_ENV} ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_C_COMPILER_LAUNCHER})
  # clang records in a precompiled header the modification times of the
  # headers it was made from and refuses it once one differs: a precompiled
  # header ccache hands to another checkout (or a fresh clone) always would.
  add_compile_options("$<$<CXX_COMPILER_ID:Clang>:SHELL:-Xclang -fno-pch-timestamp>")
endif()

add_compile_options(-Wall -Wextra)
# Sized operator delete, which GCC declares and calls from C++14 on; clang
# before version 19 only with this switch. The editor's tracked allocation
# replaces the sized forms too.
add_compile_options($<$<COMPILE_LANG_AND_ID:CXX,Clang>:-fsized-deallocation>)

# LLVM's linker where it is installed (scripts/install-deps.sh installs it):
# every test program and benchmark links the engine's or the editor's
# libraries, and on two cores the thirty programs link in 7 s with it against
# 40 s with GNU ld (the editor's tests alone: 3 s against 16 s).
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" LANTHORN_HAVE_LLD)
if(LANTHORN_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
  # Profilers find a program's symbols by its build id and map a sample to a
  # function through the text segment's file offset. lld's own choices, an
  # 8-byte build id and a text segment whose file offset is a page below its
  # address, leave perf report and perf annotate with raw offsets; a 20-byte
  # id and the code on pages of its own (GNU ld's layout) keep them named.
  add_link_options(-Wl,--build-id=sha1 -Wl,-z,separate-code)
endif()

# The default build (RelWithDebInfo) carries line tables and function names
# only: backtraces, sanitizer reports and addr2line still name function, file
# and line, and full debug information was a third of a file's compile time
# at -O2 (CSceneManager.cpp 6.3 s with it, 4.4 s without). A Debug build keeps
# full debug information for stepping through the code.
add_compile_options("$<$<CONFIG:RelWithDebInfo>:-g1>")
# Assertions print the file they fail in; keep that path relative to the
# source tree so messages do not depend on where the tree was checked out.
add_compile_options(-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)
# ccache hands the compiler source paths relative to the build folder
# (CCACHE_BASEDIR), which the map above does not meet.
file(RELATIVE_PATH LANTHORN_SOURCE_FROM_BUILD "${CMAKE_BINARY_DIR}" "${CMAKE_SOURCE_DIR}")
string(REGEX REPLACE "/$" "" LANTHORN_SOURCE_FROM_BUILD "${LANTHORN_SOURCE_FROM_BUILD}")
if(LANTHORN_SOURCE_FROM_BUILD)
  add_compile_options(-fmacro-prefix-map=${LANTHORN_SOURCE_FROM_BUILD}/=)
endif()

if(LANTHORN_SANITIZE)
  if(NOT LANTHORN_SANITIZE MATCHES "^(address,undefined|address|undefined|thread)$")
    message(FATAL_ERROR "LANTHORN_SANITIZE must be address,undefined or thread, not '${LANTHORN_SANITIZE}'")
  endif()
  add_compile_options(-fsanitize=${LANTHORN_SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${LANTHORN_SANITIZE})
  # clang links ThreadSanitizer's runtime whole, its global new and delete
  # too, and those clash with the replacements of the editor's tracked heap
  # (editor/Memory/Memory.cpp) and of the allocation-counting tests. The
  # runtime is linked here instead, its C++ part as an ordinary archive: an
  # executable with replacements of its own keeps them, as GCC's shared
  # runtime lets it, and they still end in the malloc the runtime watches.
  # lld takes an archive's members wherever it stands on the line.
  if(LANTHORN_SANITIZE STREQUAL "thread" AND CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND LANTHORN_HAVE_LLD)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-runtime-dir
                    OUTPUT_VARIABLE lanthorn_runtime_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(lanthorn_tsan "${lanthorn_runtime_dir}/libclang_rt.tsan-${CMAKE_SYSTEM_PROCESSOR}.a")
    set(lanthorn_tsan_cxx "${lanthorn_runtime_dir}/libclang_rt.tsan_cxx-${CMAKE_SYSTEM_PROCESSOR}.a")
    if(NOT EXISTS "${lanthorn_tsan}" OR NOT EXISTS "${lanthorn_tsan_cxx}")
      message(FATAL_ERROR "ThreadSanitizer's runtime is not in ${lanthorn_runtime_dir}")
    endif()
    add_link_options(-fno-sanitize-link-runtime
                     "LINKER:--whole-archive,${lanthorn_tsan},--no-whole-archive"
                     "LINKER:--dynamic-list=${lanthorn_tsan}.syms"
                     "${lanthorn_tsan_cxx}" "LINKER:--dynamic-list=${lanthorn_tsan_cxx}.syms"
                     -lpthread -lrt -lm -ldl)
  endif()
  if(LANTHORN_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()

# The libFuzzer build (tests/fuzz/) instruments every target for coverage and
# checks it with the address and undefined-behaviour sanitizers; only the fuzz
# executables link libFuzzer's own main.
if(LANTHORN_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "LANTHORN_BUILD_FUZZ needs clang (libFuzzer), not ${CMAKE_CXX_COMPILER_ID}: "
                        "configure a separate build with CXX=clang++ CC=clang")
  endif()
  if(LANTHORN_SANITIZE)
    message(FATAL_ERROR "LANTHORN_BUILD_FUZZ brings its own sanitizers; leave LANTHORN_SANITIZE empty")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Precompiled headers and the compiler cache. clang records in a precompiled
# header the absolute paths of the files it was made from and will not read
# it once they are gone: a header ccache made in one checkout and handed to
# another would break that checkout's next compile that misses the cache. So
# the header's own compile keeps the build folder in its hash (CMake passes
# the header it writes there as `-Xclang -include -Xclang <absolute path>`,
# which ccache leaves as it is) and is made anew in each checkout, and the
# files that use it hash a sum of what it was made from, the same in every
# checkout (cmake/pchChecksum.sh), rather than its bytes. They name the header
# with the driver's `-include`, whose path ccache writes relative to its base
# folder; the driver finds the precompiled "<header>.pch" beside it, as CMake
# has GCC do.
if(CCACHE_PROGRAM AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -include <PCH_HEADER>)
endif()

function(lanthorn_precompile_headers target)
  target_precompile_headers(${target} PRIVATE ${ARGN})
  if(CCACHE_PROGRAM AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env ${LANTHORN_CCACHE_ENV}
                 sh ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/pchChecksum.sh ${CCACHE_PROGRAM})
  endif()
endfunction()

# Precompiled header for targets that include wxWidgets everywhere.
function(lanthorn_wx_pch target)
  lanthorn_precompile_headers(${target} <wx/wxprec.h>)
endfunction()

# Paths the tests and benchmarks read, without a path on any compile line.
include(${CMAKE_CURRENT_LIST_DIR}/LanthornBuildPaths.cmake)

# Batched compilation of the libraries' and the tests' sources.
include(${CMAKE_CURRENT_LIST_DIR}/LanthornUnity.cmake)
