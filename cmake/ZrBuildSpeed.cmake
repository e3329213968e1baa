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

add_compile_options(-Wall -Wextra -Werror=switch -fdiagnostics-color=always)
# Precompiled headers and ccache agree only when the PCH is not timestamp-checked.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess>)
