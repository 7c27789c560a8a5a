# Sources compiled in batches ("unity build"): the files of a batch share one
# parse of the headers they include and one copy of each function those
# headers instantiate, which is most of a file's compile time. Every source a
# target's glob finds joins a batch as it is; which files share a batch
# shifts whenever a file is added, so a source file
#  - gives its file-local names (anonymous namespace, static, `using X =`)
#    names that no other file of the same target uses at file scope (name
#    them after the file, or wrap them in a namespace named after it),
#  - leaves no macro defined at its end (#undef what it #defines).
# Files that cannot join compile on their own, found here without a list:
#  - files that include X11's headers (SDL's SDL_syswm.h includes them),
#    directly or through a header beside them: X11's macros and types
#    (Status, None, Bool, Time, ...) would rewrite or hide the names of the
#    files after them in the batch;
#  - files with a `using namespace` at namespace scope (a line that starts
#    with it; inside an anonymous namespace too): it would stay in force in
#    the files after them, where it makes their names ambiguous. Inside a
#    function it stays there, and the file joins;
#  - files with options of their own (a COMPILE_OPTIONS, COMPILE_DEFINITIONS
#    or INCLUDE_DIRECTORIES source property; CMake leaves them out itself).
# To see every clash at once, not only those of today's batches (after
# merging branches that add files), configure a build folder with
# -DLANTHORN_UNITY_BATCH=100000 -DLANTHORN_TEST_UNITY_BATCH=100000: one batch
# a target, so any two files that clash meet.
# A file that must stay out for another reason says so where its target is
# made: set_source_files_properties(<file> PROPERTIES
# SKIP_UNITY_BUILD_INCLUSION ON), with a line saying why.

# Sets `out` to true when `file`, or a header it includes with quotes from its
# own folder (followed to any depth), includes X11's or GLX's headers.
function(_lanthorn_includes_x11 file out)
  set(pending "${file}")
  set(seen "")
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen OR NOT EXISTS "${current}")
      continue()
    endif()
    list(APPEND seen "${current}")
    file(STRINGS "${current}" x11 REGEX "^[ \t]*#[ \t]*include[ \t]*<(X11/|GL/glx|SDL/SDL_syswm\.h|SDL_syswm\.h)")
    if(x11)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    get_filename_component(folder "${current}" DIRECTORY)
    file(STRINGS "${current}" local REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(line IN LISTS local)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
      list(APPEND pending "${folder}/${header}")
    endforeach()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# Compiles `target`'s sources in batches of `batch` files, leaving out by
# itself the files the rules above keep out.
function(lanthorn_unity target batch)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
  # Inside a batch every file is an included file, and GCC takes a type in
  # its anonymous namespace, used by a class declared in a header, for a
  # header's mistake; in a source file that is what we want.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    if(NOT IS_ABSOLUTE "${source}")
      set(source "${source_dir}/${source}")
    endif()
    _lanthorn_includes_x11("${source}" x11)
    file(STRINGS "${source}" using_namespace REGEX "^using[ \t]+namespace[ \t]")
    if(x11 OR using_namespace)
      set_source_files_properties("${source}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# The batches of the libraries (tbx, orvane, ext, editor, platform) and of the
# benchmark programs. -DLANTHORN_UNITY=OFF compiles each of their files on its
# own (quicker while editing one file again and again: a batch recompiles whole).
option(LANTHORN_UNITY "Compile the sources of the libraries and benchmarks in batches" ON)
set(LANTHORN_UNITY_BATCH 16 CACHE STRING "Source files per batch of a library's or benchmark's unity build")

function(lanthorn_product_unity target)
  if(LANTHORN_UNITY)
    lanthorn_unity(${target} ${LANTHORN_UNITY_BATCH})
  endif()
endfunction()
