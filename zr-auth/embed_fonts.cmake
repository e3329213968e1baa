# The sign-in result page's fonts, packed into the library: the page may load nothing from
# outside (its content policy allows data: only). The WOFF2 subsets come from the page's own
# npm font packages; without them (no npm install yet) the page falls back to system fonts.
set(ZR_AUTH_FONT_DIR ${CMAKE_SOURCE_DIR}/apps/launcher/page/node_modules/@fontsource-variable)
set(ZR_AUTH_FONTS
  tektur_latin tektur/files/tektur-latin-wght-normal.woff2
  tektur_turkish tektur/files/tektur-latin-ext-wght-normal.woff2
  figtree_latin figtree/files/figtree-latin-wght-normal.woff2
  figtree_turkish figtree/files/figtree-latin-ext-wght-normal.woff2)
set(ZR_AUTH_FONTS_CPP ${CMAKE_CURRENT_BINARY_DIR}/page_fonts.cpp)
set(body "// Generated from the page's font packages by zr-auth/embed_fonts.cmake.\n#include <cstddef>\n#include <cstdint>\n#include <span>\n\nnamespace zr_auth::loopback::fonts {\n")
set(missing "")
while(ZR_AUTH_FONTS)
  list(POP_FRONT ZR_AUTH_FONTS name file)
  set(path ${ZR_AUTH_FONT_DIR}/${file})
  if(EXISTS ${path})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
    file(READ ${path} hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(APPEND body "namespace { const std::uint8_t ${name}_bytes[] = {${bytes}}; }\nstd::span<const std::uint8_t> ${name}() { return ${name}_bytes; }\n")
  else()
    list(APPEND missing ${file})
    string(APPEND body "std::span<const std::uint8_t> ${name}() { return {}; }\n")
  endif()
endwhile()
string(APPEND body "}  // namespace zr_auth::loopback::fonts\n")
if(missing)
  message(STATUS "zr-auth: the result page uses system fonts (not installed yet: ${missing}); run scripts/setup")
endif()
file(CONFIGURE OUTPUT ${ZR_AUTH_FONTS_CPP} CONTENT "${body}")
