#include "context/settings.hpp"

#include "context/identity.hpp"
#include "zr_json/json.hpp"

namespace zorvanta_launcher_lib::context {
namespace {

// The maker's content server and the outside servers the page may show pictures from.
constexpr const char* kContentServer = "https://content.zorvanta.gg";
constexpr const char* kRawFileHost = "https://raw.githubusercontent.com";
constexpr const char* kModrinthFiles = "https://cdn.modrinth.com";
constexpr const char* kDiscordMedia = "https://media.discordapp.net";
constexpr const char* kSkinTextures = "https://textures.minecraft.net";
// The shell's local-only origins of its IPC and asset schemes in their HTTP form.
constexpr const char* kIpcHttpOrigin = "http://ipc.localhost";
constexpr const char* kAssetHttpOrigin = "http://asset.localhost";

// Where each mirror keeps the content tree: the server's `v1/` folder, and the `main/v1/`
// folder of the content repository on the raw-file host.
constexpr const char* kContentServerPath = "/v1/";
constexpr const char* kContentRawPath = "/zorvanta/launcher-content/main/v1/";
// The public halves of the content-signing keys (Ed25519, base64), in trust order; key ids
// 16 hex digits of the SHA-256 of the 32 key bytes.
constexpr const char* kContentSigningKeys[] = {
    "BTNzKGKFGiUVyT5yM+S4FXr0LPj8ISbvwpi9cN9qkz4=",
    "mwlKw49so6yLn/5qJbyUjf7PlLHHWQnBAcGuREIC7Js=",
};

// The launcher's update-signing public key: a minisign public key file, base64.
constexpr const char* kUpdatePublicKey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgQ0Q3N0Y3NERBODYwODIyNgpSV1FtZ21Db1RmZDN6UzlUZWhqK2d1WFZVdzFWZFZPcGZCOFdLM0ZxZGhPQkZKeUxrb1VXVkFqdgo=";

}  // namespace

zr_shell::ContentSecurityPolicy content_security_policy() {
    zr_shell::ContentSecurityPolicy policy;
    const std::string self = "'self'";
    policy.insert("connect-src", self + " ipc: " + kIpcHttpOrigin);
    policy.insert("default-src", self);
    policy.insert("font-src", "'self' data:");
    policy.insert("img-src", self + " asset: " + kAssetHttpOrigin + " data: blob: " + kContentServer + " " + kRawFileHost +
                                 " " + kModrinthFiles + " " + kDiscordMedia + " " + kSkinTextures);
    policy.insert("media-src", self + " asset: " + kAssetHttpOrigin + " blob: " + kContentServer);
    policy.insert("script-src", self);
    policy.insert("style-src", "'self' 'unsafe-inline'");
    policy.insert("worker-src", "'self' blob:");
    return policy;
}

std::vector<std::string> fixed_policy_directives() { return {"style-src"}; }

zr_shell::WindowSpec main_window_spec() {
    zr_shell::WindowSpec spec;
    spec.label = "main";
    spec.url = "index.html";
    spec.title = std::string(kProductName);
    spec.width = 1200;
    spec.height = 712;
    spec.min_width = 1024;
    spec.min_height = 640;
    spec.center = true;
    spec.create = true;
    spec.visible = false;
    spec.focus = false;
    spec.decorations = false;
    spec.background_color = zr_shell::Color{11, 9, 7, 255};
    return spec;
}

zr_shell::ShellSettings shell_settings() {
    zr_shell::ShellSettings settings;
    settings.windows = {main_window_spec()};
    settings.csp = content_security_policy();
    settings.fixed_csp_directives = fixed_policy_directives();
    settings.global_script_object = false;
    settings.freeze_prototype = false;
    settings.asset_scope = {};
    settings.pattern = zr_shell::MessagingPattern::Direct;
    settings.tray_icon = false;
    settings.macos_private_api = false;
    settings.gtk_application_id = false;
    return settings;
}

ContentService content_service() {
    ContentService service;
    // The maker's server first, then the raw-file mirror.
    service.mirrors = {std::string(kContentServer) + kContentServerPath, std::string(kRawFileHost) + kContentRawPath};
    for (const char* key : kContentSigningKeys) service.signing_keys.emplace_back(key);
    return service;
}

PluginSettings plugin_settings() {
    PluginSettings settings;
    settings["deep-link"] = nlohmann::json{{"desktop", {{"schemes", {std::string(kLinkScheme)}}}}}.dump();
    settings["updater"] = nlohmann::json{{"endpoints", nlohmann::json::array()},
                                         {"pubkey", kUpdatePublicKey},
                                         {"requireSignedVersion", true},
                                         {"windows", {{"installMode", "passive"}}}}
                              .dump();
    return settings;
}

}  // namespace zorvanta_launcher_lib::context
