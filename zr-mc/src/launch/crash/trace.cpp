#include "zr_mc/launch/crash/trace.hpp"

#include <array>

#include "common.hpp"

namespace zr_mc::launch::crash::trace {
namespace {

using detail::constant_pattern;
using detail::contains;

constexpr std::array<std::string_view, 26> known_descriptions = {
    "Unexpected error", "Initializing game", "Rendering overlay", "Rendering screen", "Rendering entity in world",
    "Rendering Block Entity", "Rendering item", "Ticking entity", "Ticking block entity", "Ticking player",
    "Exception in server tick loop", "Exception ticking world", "Tesselating block model",
    "Tesselating liquid in world", "Updating screen events", "mouseClicked event handler",
    "keyPressed event handler", "charTyped event handler", "Loading entity NBT", "Saving entity NBT",
    "Exception generating new chunk", "Feature placement", "Registering texture", "Batching chunks",
    "Watching Server", "Manually triggered debug crash"};

// Exception classes of these packages may be named in a key; a mod's own never are.
constexpr std::array<std::string_view, 20> platform_packages = {
    "java.", "javax.", "jdk.", "sun.", "com.sun.", "net.minecraft.", "com.mojang.", "org.quiltmc.",
    "net.fabricmc.", "net.minecraftforge.", "net.neoforged.", "cpw.mods.", "org.spongepowered.",
    "com.llamalad7.mixinextras.", "org.lwjgl.", "io.netty.", "com.google.", "it.unimi.", "org.joml.", "org.apache."};

constexpr std::array<std::string_view, 27> stack_ignored_packages = {
    "net.minecraft.", "com.mojang.", "java.", "javax.", "jdk.", "sun.", "net.fabricmc.loader.",
    "org.quiltmc.loader.", "net.minecraftforge.", "net.neoforged.", "cpw.mods.", "com.google.", "org.apache.",
    "io.netty.", "it.unimi.", "org.lwjgl.", "org.joml.", "kotlin.", "kotlinx.", "oshi.", "com.sun.", "com.ibm.icu.",
    "org.quiltmc.", "org.slf4j.", "com.llamalad7.", "org.spongepowered.", "org.objectweb.asm."};

struct BlameRow {
    std::string_view prefix, blame;
};
constexpr BlameRow blame_table[] = {
    {"rtsshooks", "overlay-rtss"}, {"discordhook", "overlay-discord"}, {"gameoverlayrenderer", "overlay-steam"},
    {"nvspcap", "overlay-nvidia"}, {"graphics-hook", "overlay-obs"}, {"obs-vulkan", "overlay-obs"},
    {"ow-graphics", "overlay-overwolf"}, {"owclient", "overlay-overwolf"}, {"eosovh", "overlay-epic"},
    {"fraps", "overlay-fraps"},
    {"nvoglv", "gpu-nvidia"}, {"nvwgf2um", "gpu-nvidia"}, {"nvd3dum", "gpu-nvidia"}, {"nvgpucomp", "gpu-nvidia"},
    {"libnvidia-", "gpu-nvidia"},
    {"atio6axx", "gpu-amd"}, {"atioglxx", "gpu-amd"}, {"atig6txx", "gpu-amd"}, {"atig6pxx", "gpu-amd"},
    {"atiumd", "gpu-amd"}, {"atidxx", "gpu-amd"}, {"amdxx", "gpu-amd"}, {"amdxc", "gpu-amd"}, {"amdvlk", "gpu-amd"},
    {"radeonsi", "gpu-amd"}, {"libdrm_amdgpu", "gpu-amd"},
    {"ig9icd", "gpu-intel"}, {"ig8icd", "gpu-intel"}, {"ig75icd", "gpu-intel"}, {"ig7icd", "gpu-intel"},
    {"ig4icd", "gpu-intel"}, {"igxelpicd", "gpu-intel"}, {"igdumdim", "gpu-intel"}, {"igd10iumd", "gpu-intel"},
    {"igd12umd", "gpu-intel"}, {"igvk", "gpu-intel"}, {"igc64", "gpu-intel"}, {"iris_dri", "gpu-intel"},
    {"i965_dri", "gpu-intel"},
    {"opengl32", "opengl"},
    {"jvm.", "jvm"}, {"libjvm", "jvm"},
    {"lwjgl", "lwjgl"}, {"liblwjgl", "lwjgl"}, {"glfw", "lwjgl"}, {"libglfw", "lwjgl"},
    {"openal", "openal"}, {"soft_oal", "openal"}, {"libopenal", "openal"},
    {"freetype", "freetype"}, {"libfreetype", "freetype"},
    {"ntdll", "system"}, {"kernelbase", "system"}, {"kernel32", "system"}, {"ucrtbase", "system"},
    {"msvcrt", "system"}, {"msvcp", "system"}, {"vcruntime", "system"}, {"user32", "system"}, {"win32u", "system"},
    {"gdi32", "system"}, {"combase", "system"}, {"libc.", "system"}, {"libc-", "system"}, {"libpthread", "system"},
    {"libsystem_", "system"}};
static_assert(std::size(blame_table) == 66);

struct FamilyRow {
    std::string_view family;
    std::initializer_list<std::string_view> mod_ids;
    std::initializer_list<std::string_view> class_prefixes;
};
const FamilyRow mod_families[] = {
    {"zorvanta-overlay", {"zorvanta_overlay"}, {overlay_mod_package}},
    {"sodium", {"sodium"}, {"net.caffeinemc.mods.sodium.", "me.jellysquid.mods.sodium."}},
    {"iris", {"iris"}, {"net.irisshaders.iris.", "net.coderbot.iris."}},
    {"lithium", {"lithium"}, {"net.caffeinemc.mods.lithium.", "me.jellysquid.mods.lithium."}},
    {"sodium-extra", {"sodium-extra"}, {"me.flashyreese.mods.sodiumextra."}},
    {"reeses-sodium-options", {"reeses-sodium-options"}, {"me.flashyreese.mods.reeses_sodium_options."}},
    {"indium", {"indium"}, {"link.infra.indium."}},
    {"fabric-api", {"fabric-api", "fabric"}, {"net.fabricmc.fabric."}},
    {"voicechat", {"voicechat"}, {"de.maxhenkel.voicechat."}},
    {"xaero", {"xaerominimap", "xaeroworldmap", "xaerobetterpvp", "xaeroplus", "xaerolib"}, {"xaero."}},
    {"litematica", {"litematica"}, {"fi.dy.masa.litematica."}},
    {"malilib", {"malilib"}, {"fi.dy.masa.malilib."}},
    {"chesttracker", {"chesttracker"}, {"red.jackf.chesttracker."}},
    {"wi-zoom", {"wi_zoom"}, {"net.wimods.zoom."}},
    {"logical-zoom", {"logical_zoom"}, {}},
    {"gamma-utils", {"gammautils"}, {"io.github.sjouwer.gammautils."}},
    {"modmenu", {"modmenu"}, {"com.terraformersmc.modmenu."}},
    {"cloth-config", {"cloth-config", "cloth-config2"}, {"me.shedaniel.clothconfig2.", "me.shedaniel.autoconfig."}},
    {"yacl", {"yet_another_config_lib_v3", "yet-another-config-lib"}, {"dev.isxander.yacl3."}},
    {"entityculling", {"entityculling"}, {"dev.tr7zw.entityculling."}},
    {"skinlayers3d", {"skinlayers3d"}, {"dev.tr7zw.skinlayers."}},
    {"notenoughanimations", {"notenoughanimations"}, {"dev.tr7zw.notenoughanimations."}},
    {"ferritecore", {"ferritecore"}, {"malte0811.ferritecore."}},
    {"immediatelyfast", {"immediatelyfast"}, {"net.raphimc.immediatelyfast."}},
    {"moreculling", {"moreculling"}, {"ca.fxco.moreculling."}},
    {"modernfix", {"modernfix"}, {"org.embeddedt.modernfix."}},
    {"c2me", {"c2me"}, {"com.ishland.c2me."}},
    {"krypton", {"krypton"}, {"me.steinborn.krypton."}},
    {"dynamic-fps", {"dynamic_fps"}, {"dynamic_fps.impl."}},
    {"continuity", {"continuity"}, {"me.pepperbell.continuity."}},
    {"entity-texture-features", {"entity_texture_features"}, {"traben.entity_texture_features."}},
    {"entity-model-features", {"entity_model_features"}, {"traben.entity_model_features."}},
    {"appleskin", {"appleskin"}, {"squeek.appleskin."}},
    {"jade", {"jade"}, {"snownee.jade."}},
    {"emi", {"emi"}, {"dev.emi.emi."}},
    {"rei", {"roughlyenoughitems"}, {"me.shedaniel.rei."}},
    {"jei", {"jei"}, {"mezz.jei."}},
    {"journeymap", {"journeymap"}, {"journeymap."}},
    {"zoomify", {"zoomify"}, {"dev.isxander.zoomify."}},
    {"shulkerboxtooltip", {"shulkerboxtooltip"}, {"com.misterpemodder.shulkerboxtooltip."}},
    {"architectury", {"architectury"}, {"dev.architectury."}},
    {"geckolib", {"geckolib"}, {"software.bernie.geckolib."}},
    {"owo", {"owo"}, {"io.wispforest.owo."}},
    {"optifine", {"optifabric", "optifine"}, {"net.optifine.", "me.modmuss50.optifabric."}},
    {"create", {"create"}, {"com.simibubi.create."}},
    {"badoptimizations", {"badoptimizations"}, {"me.thosea.badoptimizations."}},
    {"betteradvancements", {"betteradvancements"}, {"betteradvancements."}},
    {"betterf3", {"betterf3"}, {}},
    {"bettermounthud", {"bettermounthud"}, {"me.lortseam.bettermounthud."}},
    {"betterstats", {"betterstats"}, {"com.thecsdev.betterstats."}},
    {"tcdcommons", {"tcdcommons"}, {"com.thecsdev.common.", "com.thecsdev.commonmc."}},
    {"boatiview", {"boatiview"}, {"me.soapsuds.boatiview."}},
    {"capes", {"capes"}, {"me.cael.capes."}},
    {"clumps", {"clumps"}, {"com.blamejared.clumps."}},
    {"fpsreducer", {"fpsreducer"}, {"bre2el.fpsreducer."}},
    {"ias", {"ias"}, {"ru.vidtu.ias."}},
    {"mousetweaks", {"mousetweaks"}, {"yalter.mousetweaks."}},
    {"resourcify", {"resourcify"}, {"dev.dediamondpro.resourcify."}},
    {"sodium-extra-information", {"sodiumextrainformation"}, {"net.anvian.sodiumextrainformation."}},
    {"anvianslib", {"anvianslib"}, {"net.anvian.anvianslib."}},
    {"dynamiclights", {"dynamiclights"}, {"net.tschipcraft.dynamiclights."}},
    {"entity-sound-features", {"entity_sound_features"}, {"traben.entity_sound_features."}},
    {"fabric-language-kotlin", {"fabric-language-kotlin"}, {}},
    {"language-reload", {"languagereload"}, {"jerozgen.languagereload."}},
    {"morechathistory", {"morechathistory"}, {"red.jackf.morechathistory."}},
    {"optigui", {"optigui"}, {"opekope2.optigui."}},
    {"placeholder-api", {"placeholder-api"}, {"eu.pb4.placeholders."}},
    {"quick-pack", {"quick-pack"}, {"me.drex.quickpack."}},
    {"replaymod", {"replaymod"}, {"com.replaymod."}},
    {"rrls", {"rrls"}, {"org.redlance.dima_dencep.mods.rrls."}},
};
static_assert(std::size(mod_families) == 70);

template <std::size_t N>
bool starts_with_any(std::string_view text, const std::array<std::string_view, N>& prefixes) {
    for (auto prefix : prefixes)
        if (text.starts_with(prefix)) return true;
    return false;
}

std::optional<std::string_view> family_of_id(std::string_view mod_id) {
    auto id = detail::ascii_lower(mod_id);
    if (id.starts_with("fabric-") && id != "fabric-language-kotlin") return "fabric-api";
    for (const auto& row : mod_families)
        for (auto candidate : row.mod_ids)
            if (candidate == id) return row.family;
    return std::nullopt;
}

std::optional<std::string_view> family_of_class(std::string_view class_name) {
    for (const auto& row : mod_families)
        for (auto prefix : row.class_prefixes)
            if (class_name.starts_with(prefix)) return row.family;
    return std::nullopt;
}

bool is_exception_word(std::string_view simple) {
    if (simple.empty() || simple.size() > 60 || simple[0] < 'A' || simple[0] > 'Z') return false;
    for (char c : simple)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

CrashTrace java_road(std::string_view crash_text, CrashKind kind, const std::vector<CrashSuspect>& suspects) {
    CrashTrace trace;
    std::size_t start = 0;
    if (auto at = crash_text.find("\nDescription: "); at != std::string_view::npos) start = at + 1;
    auto rest = crash_text.substr(start);
    auto end = rest.size();
    for (auto marker : {std::string_view("\nA detailed walkthrough of the error"), std::string_view("\n-- Head --")})
        if (auto at = rest.find(marker); at != std::string_view::npos && at < end) end = at;
    auto region = rest.substr(0, end);

    static const auto& r7 =
        constant_pattern(R"((?m)^(Caused by: )?((?:[A-Za-z_$][\w$]*\.)+[A-Za-z_$][\w$]*)(?::|[ \t]*\r?$))");
    static const auto& r8 = constant_pattern(R"(^\s*Exception ((?:[A-Za-z_$][\w$]*\.)+[A-Za-z_$][\w$]*))");
    std::optional<zr_regex::Regex::Match> root;
    for (auto& match : r7.find_all(region)) {
        if (match.group(2)->starts_with("Description")) continue;
        if (!root || match.group(1)) root = std::move(match);
    }
    std::string word = "other";
    if (root) {
        std::string class_name(*root->group(2));
        if (class_name == "java.lang.ExceptionInInitializerError") {
            auto piece = region.substr(root->end);
            piece = piece.substr(0, piece.find('\n'));
            if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
            if (auto inner = r8.find(piece)) class_name = std::string(*inner->group(1));
        }
        auto dot = class_name.rfind('.');
        std::string_view simple = dot == std::string::npos ? std::string_view(class_name)
                                                           : std::string_view(class_name).substr(dot + 1);
        if (starts_with_any(class_name, platform_packages) && is_exception_word(simple)) word = simple;
    }

    std::vector<const CrashSuspect*> candidates;
    for (const auto& suspect : suspects)
        if (suspect.reason != SuspectReason::Missing) candidates.push_back(&suspect);
    std::vector<std::string> classes;
    if (kind == CrashKind::ModCrash || kind == CrashKind::Unknown) classes = stack_classes(crash_text);
    std::optional<std::string_view> family;
    for (const auto* suspect : candidates) {
        if (suspect->mod_id) family = family_of_id(*suspect->mod_id);
        if (!family && suspect->class_name) family = family_of_class(*suspect->class_name);
        if (family) break;
    }
    for (std::size_t i = 0; !family && i < classes.size(); ++i) family = family_of_class(classes[i]);
    std::string family_word =
        family ? std::string(*family) : (!candidates.empty() || !classes.empty() ? "mod" : "none");
    trace.key = "java/" + word + "/" + family_word;

    static const auto& r9 = constant_pattern(R"((?m)^Description: ([^\r\n]{1,80})\r?$)");
    if (auto match = r9.find(crash_text)) {
        auto text = detail::trim(*match->group(1));
        for (auto known : known_descriptions)
            if (detail::ascii_iequals(text, known)) trace.description = known;
    }
    return trace;
}

NativeFault fault_of(std::string_view t) {
    static const auto& r2 = constant_pattern(R"((?m)^#\s*There is insufficient memory for the Java Runtime Environment)");
    static const auto& r4 =
        constant_pattern(R"((?m)^#\s+(EXCEPTION_[A-Z_]+|SIG[A-Z]+|Internal Error|Out of Memory Error)\b)");
    static const auto& r5 = constant_pattern(R"((?m)^siginfo:[^\r\n]*?(?:address|si_addr:)\s*0x([0-9a-fA-F]{1,16}))");
    auto error = r4.find(t);
    if (!error) return r2.search(t) ? NativeFault::Oom : NativeFault::Other;
    std::string_view name = error->group(1).value_or("");
    if (name == "SIGSEGV" || name == "EXCEPTION_ACCESS_VIOLATION") {
        if (auto address = r5.find(t)) {
            std::uint64_t value = 0;
            for (char c : address->group(1).value_or(""))
                value = value * 16 + static_cast<std::uint64_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
            if (value < 0x10000) return NativeFault::AvNull;
        }
        return NativeFault::Av;
    }
    if (name == "SIGILL" || name == "EXCEPTION_ILLEGAL_INSTRUCTION" || name == "EXCEPTION_PRIV_INSTRUCTION")
        return NativeFault::Ill;
    if (name == "SIGBUS" || name == "EXCEPTION_IN_PAGE_ERROR") return NativeFault::InPage;
    if (name == "EXCEPTION_STACK_OVERFLOW") return NativeFault::Stack;
    if (name == "Internal Error") return NativeFault::Internal;
    if (name == "Out of Memory Error") return NativeFault::Oom;
    return NativeFault::Other;
}

CrashThread thread_of(std::string_view t) {
    static const auto& r6 = constant_pattern(
        R"REGEX((?m)^Current thread (?:is (native) thread|\(0x[0-9a-fA-F]+\):[ \t]+([A-Za-z0-9_]+)(?:[ \t]+"([^"\r\n]{0,120})")?))REGEX");
    auto match = r6.find(t);
    if (!match) return CrashThread::Other;
    if (match->group(1)) return CrashThread::Native;
    auto type = match->group(2).value_or("");
    auto name = match->group(3).value_or("");
    if (type == "CompilerThread" || contains(name, "CompilerThread")) return CrashThread::Jit;
    if (type == "VMThread" || type == "WatcherThread") return CrashThread::Vm;
    if (type == "JavaThread") {
        if (name == "Render thread") return CrashThread::Render;
        if (name == "Server thread") return CrashThread::Server;
        if (name.starts_with("Worker-Main")) return CrashThread::Worker;
        return CrashThread::Java;
    }
    if (contains(type, "GC") || type.starts_with("G1") || type.starts_with("Z") || type.starts_with("Shenandoah") ||
        type == "WorkerThread")
        return CrashThread::Gc;
    if (name.starts_with("GC Thread") || name.starts_with("G1 ")) return CrashThread::Gc;
    return CrashThread::Other;
}

std::string exit_word(std::optional<std::int32_t> code) {
    if (!code) return "none";
    switch (*code) {
        case -1: case 0: case 1: case 2: case 130: case 134: case 137: case 139: case 143: case 255:
            return std::to_string(*code);
        case -1073741819: return "access-violation";
        case -1073741795: return "illegal-instruction";
        case -1073741571: return "stack-overflow";
        case -1073741515: return "dll-missing";
        case -1073741510: return "console-closed";
        case -1073740940: return "heap-corruption";
        case -1073740791: return "buffer-overrun";
        case -805306369: return "hung";
        default: return "other";
    }
}

}  // namespace

std::optional<ProblematicFrame> problematic_frame(std::string_view text) {
    static const auto& r3 = constant_pattern(
        R"((?m)^#\s*Problematic frame:[ \t]*\r?\n#[ \t]+([A-Za-z])[ \t]+(?:\[([^\]\s+]+)\+0x[0-9a-fA-F]+\])?)");
    auto match = r3.find(text);
    if (!match) return std::nullopt;
    ProblematicFrame frame{(*match->group(1))[0], std::nullopt};
    if (auto library = match->group(2)) frame.library = std::string(*library);
    return frame;
}

std::string frame_blame(char letter, std::optional<std::string_view> library) {
    if (library) {
        auto lowered = detail::ascii_lower(*library);
        for (const auto& row : blame_table)
            if (lowered.starts_with(row.prefix)) return std::string(row.blame);
        return "other";
    }
    return letter == 'A' || letter == 'J' || letter == 'j' ? "java-code" : "other";
}

std::optional<std::string> overlay_blame(std::string_view text) {
    auto frame = problematic_frame(text);
    if (!frame) return std::nullopt;
    auto blame = frame_blame(frame->letter, frame->library);
    if (blame.size() >= 8 && blame.starts_with("overlay-")) return blame;
    return std::nullopt;
}

std::vector<std::string> stack_classes(std::string_view crash_text) {
    static const auto& r10 =
        constant_pattern(R"(^\s*at (?:[\w.\-]+(?:@[^/\s]*)?/)*((?:[a-z_][\w$]*\.)+[A-Za-z_$][\w$]*)\.[\w$<>]+\()");
    if (auto at = crash_text.find("\nDescription: "); at != std::string_view::npos) crash_text.remove_prefix(at + 1);
    std::vector<std::string> classes;
    int slots = 8;
    for (auto line : detail::split_lines(crash_text)) {
        auto first = line.find_first_not_of(" \t\f\v");
        auto stripped = first == std::string_view::npos ? std::string_view() : line.substr(first);
        if (!stripped.starts_with("at ")) continue;
        if (slots-- == 0) break;
        if (auto match = r10.find(line)) {
            auto class_name = *match->group(1);
            if (!starts_with_any(class_name, stack_ignored_packages)) classes.emplace_back(class_name);
        }
    }
    return classes;
}

std::optional<std::string> suspect_label(const CrashSuspect& suspect) {
    if (suspect.name) return suspect.name;
    if (suspect.mod_id) return suspect.mod_id;
    if (suspect.mixin_config) {
        std::string_view config = *suspect.mixin_config;
        constexpr std::string_view ending = ".mixins.json";
        if (config.size() > 12 && config.ends_with(ending)) {
            auto stem = config.substr(0, config.size() - ending.size());
            bool plain = true;
            for (char c : stem)
                if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
                    plain = false;
            if (plain) return std::string(stem);
        }
    }
    return std::nullopt;
}

CrashTrace classify_crash_trace(std::string_view text, std::optional<std::string_view> crash_text,
                                std::optional<std::int32_t> exit_code, CrashKind kind,
                                const std::vector<CrashSuspect>& suspects, bool before_window) {
    CrashTrace trace;
    if (crash_text && contains(*crash_text, "---- Minecraft Crash Report ----")) {
        trace = java_road(*crash_text, kind, suspects);
    } else {
        static const auto& r1 =
            constant_pattern(R"((?m)^#\s*A fatal error has been detected by the Java Runtime Environment)");
        static const auto& r2 =
            constant_pattern(R"((?m)^#\s*There is insufficient memory for the Java Runtime Environment)");
        std::optional<std::string> blame;
        if (auto frame = problematic_frame(text)) blame = frame_blame(frame->letter, frame->library);
        else if (r2.search(text)) blame = "jvm";
        else if (r1.search(text)) blame = "other";
        if (blame) {
            auto t = crash_text ? *crash_text : text;
            trace.key = "native/" + *blame;
            trace.native = NativeCrash{fault_of(t), thread_of(t)};
        } else {
            trace.key = "exit/" + exit_word(exit_code);
        }
    }
    trace.before_window = before_window;
    return trace;
}

}  // namespace zr_mc::launch::crash::trace
