#include "zr_mc/modrinth.hpp"

namespace zr_mc::modrinth {

std::vector<std::string> accepted_loaders(loaders::LoaderKind loader, std::string_view mc_version) {
    switch (loader) {
        case loaders::LoaderKind::Vanilla: return {};
        case loaders::LoaderKind::Fabric: return {"fabric"};
        case loaders::LoaderKind::Quilt: return {"quilt", "fabric"};
        case loaders::LoaderKind::Forge: return {"forge"};
        case loaders::LoaderKind::NeoForge:
            if (mc_version == "1.20.1")
                return {"neoforge", "forge"};
            return {"neoforge"};
    }
    return {};
}

}  // namespace zr_mc::modrinth
