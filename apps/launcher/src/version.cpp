// The package version, fixed by the build.
namespace zorvanta_launcher_lib {
const char* package_version() { return ZR_PACKAGE_VERSION; }
}  // namespace zorvanta_launcher_lib
