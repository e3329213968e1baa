// The voice and share windows show only their own page.
#include "startup/voice_windows.hpp"

#include "support.hpp"
#include "zr_shell/window.hpp"

namespace {

TEST(VoiceWindows, EachWindowsGuardKeepsItOnItsOwnPage) {
    struct Case {
        const char* url;
        bool voice;
        bool share;
    };
    const Case cases[] = {
        {"zr://localhost/voice.html", true, false},
        {"zr://localhost//voice.html", true, false},
        {"zr://localhost/share.html", false, true},
        {"zr://localhost/share.html?room=1#top", false, true},
        {"zr://localhost/voice.html#x", true, false},
        {"zr://localhost/index.html", false, false},
        {"zr://localhost/", false, false},
        {"zr://localhost", false, false},
        {"zr://localhost.evil/share.html", false, false},
        {"zr://localhost:8080/share.html", false, false},
        {"https://localhost/share.html", false, false},
        {"https://example.com/voice.html", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(zorvanta_launcher_lib::voice::voice_window_guard(c.url), c.voice);
        EXPECT_EQ(zorvanta_launcher_lib::voice::share_window_guard(c.url), c.share);
    }
}

TEST(VoiceWindows, ThePolicyRewriteLetsTheVoicePageCompileWebAssembly) {
    struct Case {
        const char* policy;
        const char* rewritten;
    };
    const Case cases[] = {
        {"default-src 'self'; img-src data:", "default-src 'self'; img-src data:; script-src 'self' 'wasm-unsafe-eval'"},
        {"SCRIPT-SRC 'NONE'", "script-src 'wasm-unsafe-eval'"},
        {"  script-src 'self' 'WASM-UNSAFE-EVAL'  zr://localhost ;; style-src\t'self' ;",
         "script-src 'self' zr://localhost 'wasm-unsafe-eval'; style-src 'self'"},
        // Only the first script-src is rebuilt, and default-src is then left alone.
        {"default-src 'none'; script-src 'nonce-a'; script-src 'none'",
         "default-src 'none'; script-src 'nonce-a' 'wasm-unsafe-eval'; script-src 'none'"},
        {" img-src data: ;  style-src 'self'", "img-src data:; style-src 'self'"},
        {"", ""},
        {" ; ; ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.policy);
        EXPECT_EQ(zorvanta_launcher_lib::voice::window::allow_wasm_in_policy(c.policy), c.rewritten);
    }
}

TEST(VoiceWindows, TheResponseHookLeavesWhatItCannotReadAlone) {
    using zorvanta_launcher_lib::voice::window::allow_wasm;
    zr_shell::PageResponse plain{"/voice.html", "text/html", "default-src 'self'"};
    allow_wasm(plain);
    EXPECT_EQ(plain.content_security_policy, "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'");
    zr_shell::PageResponse none{"/voice.html", "text/html", std::nullopt};
    allow_wasm(none);
    EXPECT_FALSE(none.content_security_policy);
    // Bytes outside visible text: the header stays as the stored page carried it.
    zr_shell::PageResponse odd{"/voice.html", "text/html", "default-src 'self' \xC3\xA7"};
    allow_wasm(odd);
    EXPECT_EQ(odd.content_security_policy, "default-src 'self' \xC3\xA7");
}

}  // namespace
