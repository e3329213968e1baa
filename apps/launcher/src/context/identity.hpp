// Who the launcher is towards the desktop and its packages: names, identifier, version and
// the build and package settings.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvanta_launcher_lib::context {

inline constexpr std::string_view kProductName = "Zorvanta Launcher";
inline constexpr std::string_view kExecutableName = "zorvanta-launcher";
inline constexpr std::string_view kIdentifier = "gg.zorvanta.launcher";
inline constexpr std::string_view kPackageVersion = "2.2.9";

// A version of Semantic Versioning 2.0.0.
struct SemVer {
    std::uint64_t major = 0, minor = 0, patch = 0;
    std::vector<std::string> pre_release;
    std::vector<std::string> build;

    static std::expected<SemVer, std::string> parse(std::string_view text);
    std::string to_string() const;
    bool operator==(const SemVer&) const = default;
};

struct PackageFacts {
    std::string name;
    SemVer version;
    std::string authors;
    std::string description;
    std::string package_name;
    bool operator==(const PackageFacts&) const = default;
};

struct BuildSettings {
    std::string frontend_dist;  // relative to the configuration's folder
    std::string dev_url;        // a development build loads its page from here
    bool operator==(const BuildSettings&) const = default;
};

struct PackageSettings {
    std::vector<std::string> icons;
    std::string minimum_ios_version;
    std::optional<std::string> publisher, copyright, homepage, short_description, long_description, license;
    std::vector<std::string> resources, external_binaries, file_associations;
    bool operator==(const PackageSettings&) const = default;
};

PackageFacts package_facts();
BuildSettings build_settings();
PackageSettings package_settings();

}  // namespace zorvanta_launcher_lib::context
