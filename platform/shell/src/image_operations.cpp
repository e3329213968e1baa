// The image group: pages make images from RGBA bytes, encoded bytes or a file of the asset
// scope, read their size and pixels, and release them with resources|close.
#include "app_impl.hpp"
#include "call_json.hpp"
#include "zr_json/json.hpp"

namespace zr_shell {
namespace {

using nlohmann::json;
using Image = App::Impl::Image;

std::string json_text(std::string_view text) { return detail::dump_json(json(text)); }

// Bytes arrive as a JSON array of numbers.
std::optional<std::vector<std::uint8_t>> read_bytes(const json& value) {
    if (!value.is_array()) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(value.size());
    for (const auto& item : value) {
        if (!item.is_number_unsigned() || item.get<std::uint64_t>() > 255) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(item.get<std::uint64_t>()));
    }
    return bytes;
}

std::shared_ptr<Image> from_pixbuf(GdkPixbuf* decoded) {
    GdkPixbuf* pixbuf = gdk_pixbuf_add_alpha(decoded, FALSE, 0, 0, 0);
    auto image = std::make_shared<Image>();
    image->width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(pixbuf));
    image->height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(pixbuf));
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
    image->rgba.reserve(static_cast<std::size_t>(image->width) * image->height * 4);
    for (std::uint32_t row = 0; row < image->height; ++row)
        image->rgba.insert(image->rgba.end(), pixels + row * stride, pixels + row * stride + image->width * 4);
    g_object_unref(pixbuf);
    return image;
}

std::shared_ptr<Image> decode(const std::vector<std::uint8_t>& bytes) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    std::shared_ptr<Image> image;
    if (gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), nullptr) && gdk_pixbuf_loader_close(loader, nullptr)) {
        if (GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader)) image = from_pixbuf(decoded);
    } else {
        gdk_pixbuf_loader_close(loader, nullptr);
    }
    g_object_unref(loader);
    return image;
}

}  // namespace

void register_image_operations(App& app, App::Impl& impl) {
    auto keep = [&impl](std::shared_ptr<PluginCall> call, std::shared_ptr<Image> image) {
        const auto id = impl.next_resource++;
        impl.images[id] = std::move(image);
        call->resolve(std::to_string(id));
    };
    app.register_operation("image", "new", [keep](std::shared_ptr<PluginCall> call) {
        const auto args = detail::call_args(*call);
        auto rgba = read_bytes(args.value("rgba", json(nullptr)));
        const auto width = args.value("width", json(nullptr)), height = args.value("height", json(nullptr));
        if (!rgba || !width.is_number_unsigned() || !height.is_number_unsigned())
            return call->reject(json_text("an image needs its rgba bytes, width and height"));
        auto image = std::make_shared<Image>();
        image->width = width.get<std::uint32_t>();
        image->height = height.get<std::uint32_t>();
        if (rgba->size() != static_cast<std::uint64_t>(image->width) * image->height * 4)
            return call->reject(json_text("the rgba bytes do not match the width and height"));
        image->rgba = std::move(*rgba);
        keep(std::move(call), std::move(image));
    });
    app.register_operation("image", "from_bytes", [keep](std::shared_ptr<PluginCall> call) {
        auto bytes = read_bytes(detail::call_args(*call).value("bytes", json(nullptr)));
        auto image = bytes ? decode(*bytes) : nullptr;
        if (!image) return call->reject(json_text("the bytes are not an image"));
        keep(std::move(call), std::move(image));
    });
    // Only files the page may already load through the asset scope.
    app.register_operation("image", "from_path", [keep, &app](std::shared_ptr<PluginCall> call) {
        const auto path = detail::call_args(*call).value("path", json(nullptr));
        if (!path.is_string() || !app.asset_allowed(path.get<std::string>()))
            return call->reject(json_text("path not allowed"));
        GdkPixbuf* decoded = gdk_pixbuf_new_from_file(path.get<std::string>().c_str(), nullptr);
        if (!decoded) return call->reject(json_text("the file is not an image"));
        auto image = from_pixbuf(decoded);
        g_object_unref(decoded);
        keep(std::move(call), std::move(image));
    });
    auto on_image = [&app, &impl](std::string operation, std::function<json(const Image&)> answer) {
        app.register_operation("image", std::move(operation), [&impl, answer](std::shared_ptr<PluginCall> call) {
            const auto rid = detail::call_args(*call).value("rid", json(nullptr));
            auto found = rid.is_number_unsigned() ? impl.images.find(rid.get<std::uint32_t>()) : impl.images.end();
            if (found == impl.images.end()) return call->reject(json_text("resource id invalid"));
            call->resolve(detail::dump_json(answer(*found->second)));
        });
    };
    on_image("size", [](const Image& image) { return json{{"width", image.width}, {"height", image.height}}; });
    on_image("rgba", [](const Image& image) { return json(image.rgba); });
    app.register_operation("resources", "close", [&impl](std::shared_ptr<PluginCall> call) {
        const auto rid = detail::call_args(*call).value("rid", json(nullptr));
        // Any object a page holds: an image, a menu or item, or a tray icon (which goes away).
        if (rid.is_number_unsigned()) {
            impl.images.erase(rid.get<std::uint32_t>());
            impl.trays.erase(rid.get<std::uint32_t>());
            // A tray icon or menu bar showing the menu loses it.
            if (impl.menus.erase(rid.get<std::uint32_t>()) > 0) impl.refresh_page_menus();
        }
        call->resolve("null");
    });
}

}  // namespace zr_shell
