# zr_embed_page(target
#   DIST folder                    the page build's output folder
#   FUNCTION name                  the generated accessor: const zr_shell::StoredAssetTable* name()
#   [NAMESPACE ns]                 namespace of the accessor
#   [DEPENDS target-or-file ...])  what produces the folder (the page's build step)
# Packs every file of DIST into a generated source (brotli streams, path table, script hashes)
# compiled into `target`.
function(zr_embed_page target)
  cmake_parse_arguments(ARG "" "DIST;FUNCTION;NAMESPACE" "DEPENDS" ${ARGN})
  if(NOT ARG_FUNCTION)
    set(ARG_FUNCTION stored_asset_table)
  endif()
  file(GLOB_RECURSE page_files CONFIGURE_DEPENDS ${ARG_DIST}/*)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${ARG_FUNCTION}_assets.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND zr_page_pack ${ARG_DIST} ${out} ${ARG_FUNCTION} ${ARG_NAMESPACE}
    DEPENDS zr_page_pack ${page_files} ${ARG_DEPENDS}
    COMMENT "Packing the page ${ARG_DIST}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
  target_link_libraries(${target} PRIVATE zr_shell)
endfunction()
