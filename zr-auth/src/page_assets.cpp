// What the sign-in result page carries inline: its fonts and its style.
#include <openssl/evp.h>

#include "zr_auth/loopback.hpp"

namespace zr_auth::loopback {
namespace fonts {
std::span<const std::uint8_t> tektur_latin();
std::span<const std::uint8_t> tektur_turkish();
std::span<const std::uint8_t> figtree_latin();
std::span<const std::uint8_t> figtree_turkish();
}  // namespace fonts

namespace {

constexpr std::string_view latin_range =
    "U+0000-00FF,U+0131,U+0152-0153,U+02BB-02BC,U+02C6,U+02DA,U+02DC,U+0304,U+0308,U+0329,U+2000-206F,U+20AC,U+2122,"
    "U+2191,U+2193,U+2212,U+2215,U+FEFF,U+FFFD";
constexpr std::string_view turkish_range = "U+011E-011F,U+0130,U+015E-015F";

constexpr std::string_view style_rules =
    ":root{color-scheme:dark;--bone:#f3ebdd;--bone-50:#fbf6ec;--ash-300:#bdb6c3;--ash-400:#9b93a3;"
    "--ease:cubic-bezier(.16,1,.3,1);--settle:cubic-bezier(.33,1,.68,1);--gutter:clamp(16px,5.2vw,80px);"
    "--title:clamp(24px,1.25vw + 16px,34px);"
    "--sans:Figtree,ui-sans-serif,system-ui,-apple-system,\"Segoe UI\",Roboto,sans-serif;"
    "--display:Tektur,ui-sans-serif,system-ui,-apple-system,\"Segoe UI\",Roboto,sans-serif}"
    "*{box-sizing:border-box}"
    "html{background:#0a090c;-webkit-text-size-adjust:100%;text-size-adjust:100%}"
    "body{margin:0;min-height:100vh;min-height:100dvh;display:grid;grid-template-rows:auto 1fr;"
    "padding:clamp(20px,4.6vh,40px) var(--gutter) clamp(20px,6vh,56px);color:var(--bone);font:450 16px/1.55 var(--sans);"
    "overflow-wrap:break-word;-webkit-font-smoothing:antialiased;-moz-osx-font-smoothing:grayscale}"
    "::selection{background:rgb(232 154 44/.45);color:var(--bone-50)}"
    ".art{position:fixed;inset:0;z-index:-1;overflow:hidden;pointer-events:none;"
    "background:radial-gradient(70% 80% at 60% 30%,#5a1d10,#2a0909 45%,#0a090c)}"
    ".art img{position:absolute;inset:0;width:100%;height:100%;object-fit:cover;object-position:62% 30%;"
    "transform-origin:62% 30%;animation:art .6s var(--settle) 80ms both}"
    ".art::after{content:\"\";position:absolute;inset:0;z-index:1;background:#0a090c;opacity:.72;"
    "animation:veil .56s var(--settle) 80ms both}"
    ".top{display:flex;align-items:center;animation:rise .46s var(--ease) .12s both}"
    ".wordmark{display:block;width:auto;height:64px}"
    ".panel{align-self:center;justify-self:start;width:100%;max-width:clamp(440px,36vw,520px);margin:32px 0 0;"
    "padding:32px 32px 28px;border-radius:10px;background:rgb(18 16 22/.8);border:1px solid rgb(255 255 255/.07);"
    "box-shadow:inset 0 1px 0 rgb(255 255 255/.05),0 32px 80px -32px rgb(63 10 10/.85),0 18px 40px -24px rgb(10 9 12/.9);"
    "animation:rise .46s var(--ease) .16s both}"
    ".panel>:last-child{margin-bottom:0}"
    ".head{display:flex;align-items:flex-start;gap:12px;margin:0 0 10px}"
    ".status{flex:none;display:block;width:30px;height:30px;margin-top:max(0px,calc((var(--title) * 1.12 - 30px) / 2))}"
    ".status svg{display:block;width:100%;height:100%}"
    ".ok{color:#5fcb8e}"
    ".bad{color:#f0624d}"
    "h1{margin:0;font:600 var(--title)/1.12 var(--display);letter-spacing:-.006em;color:var(--bone-50);text-wrap:balance}"
    "p{margin:0 0 12px;color:var(--ash-300);text-wrap:pretty}"
    "strong{color:var(--bone-50);font-weight:650}"
    ".note{margin:22px 0 0;padding-top:16px;border-top:1px solid rgb(255 255 255/.07);font-size:13.5px;line-height:1.5;"
    "color:var(--ash-400)}"
    "@media (max-width:759px){.wordmark{height:52px}.panel{align-self:end;max-width:none;margin-top:24px;padding:26px 22px 22px}}"
    "@media (prefers-reduced-motion:reduce){.art img{animation:none}.art::after{animation:veil .3s ease-out 80ms both}"
    ".top{animation:fade .3s ease-out .12s both}.panel{animation:fade .3s ease-out .16s both}}"
    "@media (prefers-reduced-transparency:reduce){.panel{background:#121016}}"
    "@keyframes art{from{transform:scale(1.05)}}"
    "@keyframes veil{to{opacity:0}}"
    "@keyframes rise{from{opacity:0;transform:translateY(16px)}}"
    "@keyframes fade{from{opacity:0}}";

std::string base64(std::span<const std::uint8_t> bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

}  // namespace

std::string font_face_rule(std::string_view family, std::string_view weights, std::span<const std::uint8_t> woff2,
                           std::string_view unicode_range) {
    return "@font-face{font-family:" + std::string(family) + ";font-weight:" + std::string(weights) +
           ";font-display:swap;src:url(data:font/woff2;base64," + base64(woff2) + ") format(\"woff2\");unicode-range:" +
           std::string(unicode_range) + "}";
}

const PageAssets& page_assets() {
    static const PageAssets assets = [] {
        PageAssets made;
        const struct {
            std::string_view family, weights;
            std::span<const std::uint8_t> woff2;
            std::string_view range;
        } rules[] = {
            {"Tektur", "400 900", fonts::tektur_latin(), latin_range},
            {"Tektur", "400 900", fonts::tektur_turkish(), turkish_range},
            {"Figtree", "300 900", fonts::figtree_latin(), latin_range},
            {"Figtree", "300 900", fonts::figtree_turkish(), turkish_range},
        };
        for (const auto& rule : rules)
            if (!rule.woff2.empty()) made.style += font_face_rule(rule.family, rule.weights, rule.woff2, rule.range) + "\n";
        made.style += style_rules;
        return made;
    }();
    return assets;
}

}  // namespace zr_auth::loopback
