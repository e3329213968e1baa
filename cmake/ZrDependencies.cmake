# Libraries from Debian's packages (scripts/setup installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(Boost 1.81 REQUIRED COMPONENTS url context filesystem)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(CURL REQUIRED)
find_package(ZLIB REQUIRED)
pkg_check_modules(ZR_GTK IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(ZR_WEBKIT IMPORTED_TARGET webkit2gtk-4.1)
pkg_check_modules(ZR_SODIUM IMPORTED_TARGET libsodium)
pkg_check_modules(ZR_BROTLI IMPORTED_TARGET libbrotlidec libbrotlienc)
pkg_check_modules(ZR_SECRET IMPORTED_TARGET libsecret-1)
pkg_check_modules(ZR_GIO IMPORTED_TARGET gio-2.0)
pkg_check_modules(ZR_ICU IMPORTED_TARGET icu-uc)

# Boost.Asio with coroutines, no deprecated interfaces; one place sets the switches so that
# every translation unit (and every precompiled header) agrees.
add_library(zr_boost INTERFACE)
target_link_libraries(zr_boost INTERFACE Boost::headers Boost::url Threads::Threads)
target_compile_definitions(zr_boost INTERFACE
  BOOST_ASIO_NO_DEPRECATED
  BOOST_ASIO_DISABLE_BOOST_COROUTINE
  BOOST_ALLOW_DEPRECATED_HEADERS)
