# Compile time is a feature: ccache shared across clones, a fast linker, and warnings that
# catch what matters.
find_program(ZR_CCACHE ccache)
if(ZR_CCACHE)
  # CCACHE_BASEDIR makes paths relative so that a clean clone in another folder hits the
  # same cache entries; NOHASHDIR keeps the working directory out of the hash.
  set(ZR_CCACHE_LAUNCHER
      ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${ZR_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${ZR_CCACHE_LAUNCHER})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${ZR_CCACHE_LAUNCHER})
endif()

find_program(ZR_MOLD mold)
find_program(ZR_LLD ld.lld)
if(ZR_MOLD)
  add_link_options(-fuse-ld=mold)
elseif(ZR_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Static libraries are thin archives (a list of the objects' paths): after one source changes,
# the launcher's library is not copied into a new 70 MB archive before every link. They stay in
# the build folder; nothing installs them.
foreach(language C CXX)
  set(CMAKE_${language}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${language}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
endforeach()

add_compile_options(-Wall -Wextra -Werror=switch -fdiagnostics-color=always)
# Precompiled headers and ccache agree only when the PCH is not timestamp-checked.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess>)

# Debug information in optimised builds is line tables and function names (-g1): enough for
# backtraces and profiles, and a third cheaper to compile than full -g. Stepping through locals
# is what the Debug build is for.
string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_CXX_FLAGS_RELWITHDEBINFO "${CMAKE_CXX_FLAGS_RELWITHDEBINFO}")
string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_C_FLAGS_RELWITHDEBINFO "${CMAKE_C_FLAGS_RELWITHDEBINFO}")

# Test code (test binaries and the test kit) is compiled to be debugged, not shipped: at -O2 -g
# a test file costs twice what it costs at -Og -g1, and the line tables of -g1 still give
# backtraces with files and lines. A Debug build keeps its own -O0 -g.
set(ZR_TEST_CODE_OPTIONS -Og -g1 CACHE STRING "compile options of test code in optimised builds")
function(zr_test_code target)
  target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:${ZR_TEST_CODE_OPTIONS}>)
endfunction()

# Unity builds: a target's sources are compiled a few at a time in one translation unit, so the
# headers are parsed and the shared templates (GoogleTest, Asio, the JSON library) are
# instantiated and compiled once per batch instead of once per file. The batch stays small
# enough that touching one source rebuilds in seconds. ZR_UNITY_BUILD=OFF compiles file by file
# (to check that a source stands alone, or to find a clash). File-local names must differ
# between the sources of one target.
#
# The batch files are our own rather than CMake's UNITY_BUILD: CMake's include their sources by
# absolute path, so ccache could not serve one clone's batches to a clone in another folder.
# Ours include them by a path relative to the batch file, the same in every clone.
option(ZR_UNITY_BUILD "compile sources in batches" ON)
set(ZR_UNITY_BATCH_SIZE 4 CACHE STRING "sources per unity batch")
function(zr_batch target)
  cmake_parse_arguments(ARG "" "SIZE" "" ${ARGN})
  if(NOT ARG_SIZE)
    set(ARG_SIZE ${ZR_UNITY_BATCH_SIZE})
  endif()
  if(ZR_UNITY_BUILD)
    # A source included by the batch file counts as a header to g++, which then warns about
    # every type that names something file-local.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    # Deferred to the end of the folder, so that sources added after this call join too.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL zr_batch_write [[${target}]] ${ARG_SIZE})")
  endif()
endfunction()

# Replaces the target's C++ sources by batch files. Generated sources keep their own units: the
# generator writes file-local tables under the same names in every file and splits its output
# for parallel compiles already. SKIP_UNITY_BUILD_INCLUSION keeps a source apart too.
function(zr_batch_write target size)
  get_target_property(sources ${target} SOURCES)
  set(kept)
  set(batched)
  foreach(source IN LISTS sources)
    set(path ${source})
    if(NOT IS_ABSOLUTE "${path}")
      set(path ${CMAKE_CURRENT_SOURCE_DIR}/${source})
    endif()
    string(FIND "${path}" "${CMAKE_BINARY_DIR}/" in_build)
    get_source_file_property(apart ${path} SKIP_UNITY_BUILD_INCLUSION)
    if(source MATCHES "\\$<" OR NOT source MATCHES "\\.(cpp|cc|cxx)$" OR in_build EQUAL 0 OR apart)
      list(APPEND kept ${source})
    else()
      list(APPEND batched ${path})
    endif()
  endforeach()
  list(LENGTH batched count)
  if(count LESS 2)
    return()
  endif()
  # Sources that define the same name at file level (a helper in an anonymous namespace, a
  # log target, a fixture type, a macro) go to different batches, so that a clash that a rename
  # would cure never breaks the build. The names are read roughly, from definitions that start
  # at the left margin; reading too many only splits a batch.
  set(batch_count 0)
  foreach(path IN LISTS batched)
    file(STRINGS ${path} lines REGEX "^(#define [A-Za-z_]|(static |inline |constexpr |const )*(struct|class|enum|union) [A-Za-z_]|[A-Za-z_][A-Za-z0-9_:<>,*& ]*[ *&][A-Za-z_][A-Za-z0-9_]* *[(={[]|[A-Za-z_][A-Za-z0-9_]*\\()")
    set(names)
    foreach(line IN LISTS lines)
      if(line MATCHES "^(TEST|TYPED_TEST|INSTANTIATE_TEST|return |using |namespace |template|typedef )")
        continue()
      elseif(line MATCHES "^#define ([A-Za-z_][A-Za-z0-9_]*)")
      elseif(line MATCHES "(struct|class|enum|union) ([A-Za-z_][A-Za-z0-9_]*)")
        set(CMAKE_MATCH_1 ${CMAKE_MATCH_2})
      elseif(NOT line MATCHES "([A-Za-z_][A-Za-z0-9_]*) *[(={[]")
        continue()
      endif()
      list(APPEND names "${CMAKE_MATCH_1}")
    endforeach()
    list(REMOVE_DUPLICATES names)
    # The first batch with room and none of these names takes the source.
    set(chosen -1)
    set(index 0)
    while(index LESS batch_count)
      list(LENGTH batch_${index}_files size_now)
      if(size_now LESS size)
        set(clash OFF)
        foreach(name IN LISTS names)
          if(name IN_LIST batch_${index}_names)
            set(clash ON)
            break()
          endif()
        endforeach()
        if(NOT clash)
          set(chosen ${index})
          break()
        endif()
      endif()
      math(EXPR index "${index} + 1")
    endwhile()
    if(chosen EQUAL -1)
      set(chosen ${batch_count})
      set(batch_${chosen}_files)
      set(batch_${chosen}_names)
      math(EXPR batch_count "${batch_count} + 1")
    endif()
    list(APPEND batch_${chosen}_files ${path})
    list(APPEND batch_${chosen}_names ${names})
  endforeach()

  set(folder ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}.dir/batches)
  set(index 0)
  while(index LESS batch_count)
    list(LENGTH batch_${index}_files size_now)
    if(size_now EQUAL 1)
      list(APPEND kept ${batch_${index}_files})
    else()
      set(content "")
      foreach(path IN LISTS batch_${index}_files)
        file(RELATIVE_PATH relative ${folder} ${path})
        string(APPEND content "#include \"${relative}\"\n")
      endforeach()
      file(CONFIGURE OUTPUT ${folder}/batch_${index}.cpp CONTENT "${content}" @ONLY)
      list(APPEND kept ${folder}/batch_${index}.cpp)
    endif()
    math(EXPR index "${index} + 1")
  endwhile()
  set_property(TARGET ${target} PROPERTY SOURCES ${kept})
endfunction()
