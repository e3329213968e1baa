#include "zr_desktop/link.hpp"

#include <nlohmann/json.hpp>

namespace zr_desktop::link {

std::string_view kind_name(DeepLinkKind kind) {
    switch (kind) {
        case DeepLinkKind::Home: return "home";
        case DeepLinkKind::Play: return "play";
        case DeepLinkKind::PlayInstance: return "playInstance";
        case DeepLinkKind::News: return "news";
        case DeepLinkKind::Instance: return "instance";
        case DeepLinkKind::Diz: return "diz";
        case DeepLinkKind::Friend: return "friend";
        case DeepLinkKind::Crew: return "crew";
    }
    return "home";
}

std::string to_json(const DeepLink& link) {
    nlohmann::ordered_json out;
    out["kind"] = std::string(kind_name(link.kind));
    switch (link.kind) {
        case DeepLinkKind::PlayInstance:
        case DeepLinkKind::News:
        case DeepLinkKind::Instance: out["id"] = link.value; break;
        case DeepLinkKind::Friend: out["code"] = link.value; break;
        case DeepLinkKind::Crew: out["link"] = link.value; break;
        case DeepLinkKind::Home:
        case DeepLinkKind::Play:
        case DeepLinkKind::Diz: break;
    }
    return out.dump();
}

bool is_valid_instance_id(std::string_view id) {
    if (id.empty() || id.size() > 64 || id == "." || id == "..") return false;
    for (char c : id) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
        if (!ok) return false;
    }
    return true;
}

}  // namespace zr_desktop::link
