#include "context/identity.hpp"

#include <boost/url/parse.hpp>

#include <charconv>
#include <stdexcept>

namespace zorvanta_launcher_lib::context {
namespace {

bool numeric(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool identifier_chars(std::string_view text) {
    return !text.empty() &&
           text.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-") == std::string_view::npos;
}

std::vector<std::string> split_dots(std::string_view text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const auto dot = text.find('.', start);
        parts.emplace_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos)
            return parts;
        start = dot + 1;
    }
}

}  // namespace

std::expected<SemVer, std::string> SemVer::parse(std::string_view text) {
    SemVer version;
    std::string_view core = text;
    std::string_view pre, build;
    if (const auto plus = core.find('+'); plus != std::string_view::npos) {
        build = core.substr(plus + 1);
        core = core.substr(0, plus);
        if (build.empty())
            return std::unexpected("empty build metadata");
    }
    if (const auto hyphen = core.find('-'); hyphen != std::string_view::npos) {
        pre = core.substr(hyphen + 1);
        core = core.substr(0, hyphen);
        if (pre.empty())
            return std::unexpected("empty pre-release");
    }
    const auto numbers = split_dots(core);
    if (numbers.size() != 3)
        return std::unexpected("expected three numbers");
    std::uint64_t* fields[] = {&version.major, &version.minor, &version.patch};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& part = numbers[i];
        if (!numeric(part) || (part.size() > 1 && part[0] == '0'))
            return std::unexpected("invalid number \"" + part + "\"");
        auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), *fields[i]);
        if (error != std::errc{} || end != part.data() + part.size())
            return std::unexpected("number out of range \"" + part + "\"");
    }
    if (!pre.empty())
        for (auto& identifier : split_dots(pre)) {
            if (!identifier_chars(identifier) || (numeric(identifier) && identifier.size() > 1 && identifier[0] == '0'))
                return std::unexpected("invalid pre-release identifier \"" + identifier + "\"");
            version.pre_release.push_back(identifier);
        }
    if (!build.empty())
        for (auto& identifier : split_dots(build)) {
            if (!identifier_chars(identifier))
                return std::unexpected("invalid build identifier \"" + identifier + "\"");
            version.build.push_back(identifier);
        }
    return version;
}

std::string SemVer::to_string() const {
    std::string text = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    for (std::size_t i = 0; i < pre_release.size(); ++i)
        text += (i == 0 ? "-" : ".") + pre_release[i];
    for (std::size_t i = 0; i < build.size(); ++i)
        text += (i == 0 ? "+" : ".") + build[i];
    return text;
}

PackageFacts package_facts() {
    auto version = SemVer::parse(kPackageVersion);
    if (!version)
        throw std::logic_error("the package version does not parse: " + version.error());
    return {std::string(kProductName), *version, "", std::string(kProductName), std::string(kExecutableName)};
}

BuildSettings build_settings() {
    constexpr std::string_view dev_url = "http://localhost:1420/";
    auto parsed = boost::urls::parse_absolute_uri(dev_url);
    if (!parsed)
        throw std::logic_error("the development server's address does not parse");
    return {"../dist", std::string(parsed->buffer())};
}

PackageSettings package_settings() {
    PackageSettings settings;
    settings.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns", "icons/icon.ico"};
    settings.minimum_ios_version = "15.0";
    return settings;
}

}  // namespace zorvanta_launcher_lib::context
