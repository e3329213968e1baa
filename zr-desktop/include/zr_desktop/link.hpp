// A place in the launcher that a `zorvanta://` link opens.
#pragma once

#include <string>
#include <string_view>

namespace zr_desktop::link {

enum class DeepLinkKind { Home, Play, PlayInstance, News, Instance, Diz, Friend, Crew };

struct DeepLink {
    DeepLinkKind kind = DeepLinkKind::Home;
    // PlayInstance, News, Instance: the id; Friend: the friend code; Crew: the invite code.
    std::string value;

    bool operator==(const DeepLink&) const = default;
};

// The page's form: {"kind":"playInstance","id":"abc"}, {"kind":"friend","code":...},
// {"kind":"crew","link":...}, {"kind":"home"}.
std::string to_json(const DeepLink& link);
std::string_view kind_name(DeepLinkKind kind);

// 1 to 64 characters of ASCII letters, digits, "-", "." and "_", not "." or "..".
bool is_valid_instance_id(std::string_view id);

}  // namespace zr_desktop::link
