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
#  - files with definitions or include folders of their own (a
#    COMPILE_DEFINITIONS or INCLUDE_DIRECTORIES source property).
# Files with compile options of their own (a COMPILE_OPTIONS source property,
# such as the particle models' -ffp-contract=off) are batched with the files
# of the same target that have the same options, in batches of their own that
# carry those options.
# To see every clash at once, not only those of today's batches (after
# merging branches that add files), configure a build folder with
# -DLANTHORN_UNITY_BATCH=100000 -DLANTHORN_TEST_UNITY_BATCH=100000: one batch
# a target, so any two files that clash meet.
# A file that must stay out for another reason says so where its target is
# made: set_source_files_properties(<file> PROPERTIES
# SKIP_UNITY_BUILD_INCLUSION ON), with a line saying why.

# The interpreter that checks each batch's names, run once a batch. A
# version manager's launcher in front of it (pyenv's shims are shell scripts
# that look the version up on every start) cost 1.3 s of processor time a
# start against 0.2 s for the check itself: the commands name the interpreter
# the launcher starts.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
execute_process(COMMAND "${Python3_EXECUTABLE}" -c "import sys; print(sys.executable)"
                OUTPUT_VARIABLE LANTHORN_PYTHON OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _lanthorn_python_result)
if(NOT _lanthorn_python_result EQUAL 0 OR NOT EXISTS "${LANTHORN_PYTHON}")
  set(LANTHORN_PYTHON "${Python3_EXECUTABLE}")
endif()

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
# itself the files the rules above keep out. The batch files are written here
# rather than by CMake's UNITY_BUILD, whose files include each source by its
# absolute path: a second checkout in another folder would then compile other
# files, and miss the compiler cache. Ours include their sources by a path
# relative to the batch file. Each batch's file-local names are checked when
# it is built (cmake/unityNames.py): a name two files of a batch both keep to
# themselves fails the build, naming both files.
function(lanthorn_unity target batch)
  # Inside a batch every file is an included file, and GCC takes a type in
  # its anonymous namespace, used by a class declared in a header, for a
  # header's mistake; in a source file that is what we want.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  # The batches are made once the folder's CMakeLists.txt has set the
  # properties of its sources (a source with options of its own stays out).
  # (A deferred call reads its arguments' variables when it runs: pass their values.)
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _lanthorn_write_batches [[${target}]] [[${batch}]])")
endfunction()

function(_lanthorn_write_batches target batch)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(members "")
  # Members with options of their own: the distinct option lists (joined with
  # "|"), and for the n-th of them the list optioned_<n>.
  set(option_sets "")
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    if(NOT IS_ABSOLUTE "${source}")
      set(source "${source_dir}/${source}")
    endif()
    get_source_file_property(skip "${source}" SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(generated "${source}" GENERATED)
    get_source_file_property(options "${source}" COMPILE_OPTIONS)
    get_source_file_property(definitions "${source}" COMPILE_DEFINITIONS)
    get_source_file_property(includes "${source}" INCLUDE_DIRECTORIES)
    if(skip OR generated OR definitions OR includes)
      continue()
    endif()
    _lanthorn_includes_x11("${source}" x11)
    file(STRINGS "${source}" using_namespace REGEX "^using[ \t]+namespace[ \t]")
    if(x11 OR using_namespace)
      continue()
    endif()
    if(options)
      string(JOIN "|" key ${options})
      list(FIND option_sets "${key}" set_index)
      if(set_index EQUAL -1)
        list(LENGTH option_sets set_index)
        list(APPEND option_sets "${key}")
        set(optioned_${set_index} "")
      endif()
      list(APPEND optioned_${set_index} "${source}")
    else()
      list(APPEND members "${source}")
    endif()
  endforeach()

  # Batch files live in the build folder; their paths to the sources, and the
  # source paths the compiler sees through them (__FILE__ in assertion
  # messages), read the same in every checkout. The prefix maps turn those
  # paths back into paths from the source tree, with or without ccache (which
  # hands the compiler paths relative to the build folder).
  set(unity_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_unity")
  file(MAKE_DIRECTORY "${unity_dir}")
  file(RELATIVE_PATH to_source "${unity_dir}" "${CMAKE_SOURCE_DIR}")
  string(REGEX REPLACE "/$" "" to_source "${to_source}")
  file(RELATIVE_PATH unity_from_build "${CMAKE_BINARY_DIR}" "${unity_dir}")
  target_compile_options(${target} PRIVATE "-fmacro-prefix-map=${unity_dir}/${to_source}/="
                                           "-fmacro-prefix-map=${unity_from_build}/${to_source}/=")

  # The groups, one after another: the plain members first, then each set
  # of members with the same options.
  set(groups plain)
  set(group_plain ${members})
  set(set_index 0)
  foreach(key IN LISTS option_sets)
    list(APPEND groups ${set_index})
    set(group_${set_index} ${optioned_${set_index}})
    list(APPEND members ${optioned_${set_index}})
    math(EXPR set_index "${set_index} + 1")
  endforeach()

  set(number 0)
  set(batch_files "")
  set(stamps "")
  foreach(group IN LISTS groups)
    set(group_options "")
    if(NOT group STREQUAL "plain")
      list(GET option_sets ${group} key)
      string(REPLACE "|" ";" group_options "${key}")
    endif()
    list(LENGTH group_${group} count)
    # A set with options shares its files out evenly over its batches, so
    # that no batch of a few files is left over.
    set(size ${batch})
    if(group_options AND count GREATER batch)
      math(EXPR batches "(${count} + ${batch} - 1) / ${batch}")
      math(EXPR size "(${count} + ${batches} - 1) / ${batches}")
    endif()
    set(index 0)
    while(index LESS count)
      math(EXPR last "${index} + ${size} - 1")
      if(last GREATER_EQUAL count)
        math(EXPR last "${count} - 1")
      endif()
      set(content "// Written by cmake/LanthornUnity.cmake: a batch of ${target}'s sources.\n")
      set(batch_members "")
      foreach(i RANGE ${index} ${last})
        list(GET group_${group} ${i} source)
        list(APPEND batch_members "${source}")
        file(RELATIVE_PATH path "${unity_dir}" "${source}")
        string(APPEND content "#include \"${path}\"\n")
      endforeach()
      set(batch_file "${unity_dir}/batch${number}.cpp")
      file(CONFIGURE OUTPUT "${batch_file}" CONTENT "${content}" @ONLY)
      # The batch compiles after its names are checked.
      set(stamp "${unity_dir}/batch${number}.names")
      add_custom_command(OUTPUT "${stamp}"
                         COMMAND ${LANTHORN_PYTHON} ${PROJECT_SOURCE_DIR}/cmake/unityNames.py "${stamp}" ${batch_members}
                         DEPENDS ${PROJECT_SOURCE_DIR}/cmake/unityNames.py ${batch_members}
                         COMMENT "Checking the file-local names of ${target}'s batch ${number}"
                         VERBATIM)
      set_source_files_properties("${batch_file}" TARGET_DIRECTORY ${target} PROPERTIES OBJECT_DEPENDS "${stamp}")
      if(group_options)
        set_source_files_properties("${batch_file}" TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS "${group_options}")
      endif()
      list(APPEND batch_files "${batch_file}")
      list(APPEND stamps "${stamp}")
      math(EXPR index "${last} + 1")
      math(EXPR number "${number} + 1")
    endwhile()
  endforeach()
  # A batched source compiles in its batch only. It leaves the target's list
  # rather than becoming a header file: that property would hold in every
  # target of the folder that compiles it (orvane's test engine).
  set(kept "")
  foreach(source IN LISTS sources)
    set(absolute "${source}")
    if(NOT IS_ABSOLUTE "${absolute}")
      set(absolute "${source_dir}/${source}")
    endif()
    if(NOT absolute IN_LIST members)
      list(APPEND kept "${source}")
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${batch_files})
  # The checks belong to a target of their own, which depends on nothing: as
  # part of ${target} they would wait for the libraries it links, and its
  # batches with them.
  if(stamps)
    add_custom_target(${target}_unity_names DEPENDS ${stamps})
  endif()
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
