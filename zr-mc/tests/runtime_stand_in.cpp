#include "runtime_stand_in.hpp"

#include "java_support.hpp"
#include "support.hpp"

#include <zr_json/strict.hpp>
#include <zr_testkit/files.hpp>
#include <zr_testkit/temp_dir.hpp>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace zr_mc_test {

namespace fs = std::filesystem;
using zr_mc::java::runtime::RemoteFile;
using zr_testkit::Response;
using zr_testkit::StandInServer;
using zr_testkit::TempDir;

const fs::path& jlink_image() {
    static TempDir folder("zr-jlink-");
    static fs::path image = [] {
        auto out = folder.path() / "image";
        auto command = (zr_mc_test::system_jdk() / "bin" / "jlink").string() +
                       " --add-modules java.base --strip-debug --no-header-files --no-man-pages --output '" +
                       out.string() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("jlink failed");
        return out;
    }();
    return image;
}

Build serve_folder(StandInServer& server, const fs::path& folder, const std::string& tag,
                   const std::vector<std::pair<std::string, std::string>>& extra_links) {
    zr_json::Writer writer;
    writer.begin_object();
    writer.key("files");
    writer.begin_object();
    std::vector<fs::path> entries;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it)
        entries.push_back(it->path());
    std::sort(entries.begin(), entries.end());
    for (const auto& path : entries) {
        auto relative = fs::relative(path, folder).generic_string();
        auto status = fs::symlink_status(path);
        writer.key(relative);
        writer.begin_object();
        if (fs::is_symlink(status)) {
            writer.key("type"); writer.string("link");
            writer.key("target"); writer.string(fs::read_symlink(path).string());
        } else if (fs::is_directory(status)) {
            writer.key("type"); writer.string("directory");
        } else {
            auto bytes = zr_testkit::read_file(path);
            server.route("GET", "/files/" + tag + "/" + relative, Response::file(bytes));
            writer.key("type"); writer.string("file");
            writer.key("executable");
            writer.boolean((status.permissions() & fs::perms::owner_exec) != fs::perms::none);
            writer.key("downloads");
            writer.begin_object();
            writer.key("lzma");
            writer.begin_object(); writer.key("sha1"); writer.string("0"); writer.key("size"); writer.number(1u);
            writer.key("url"); writer.string("http://127.0.0.1:9/never"); writer.end_object();
            writer.key("raw");
            writer.begin_object();
            writer.key("sha1"); writer.string(sha1_hex(bytes));
            writer.key("size"); writer.number(static_cast<std::uint64_t>(bytes.size()));
            writer.key("url"); writer.string(server.url("/files/" + tag + "/" + relative));
            writer.end_object();
            writer.end_object();
        }
        writer.end_object();
    }
    for (const auto& [link, target] : extra_links) {
        writer.key(link);
        writer.begin_object();
        writer.key("type"); writer.string("link");
        writer.key("target"); writer.string(target);
        writer.end_object();
    }
    writer.end_object();
    writer.end_object();
    Build build;
    build.manifest_text = std::move(writer).text();
    server.route("GET", "/manifest/" + tag + ".json", Response::json(build.manifest_text));
    build.manifest = {sha1_hex(build.manifest_text), build.manifest_text.size(), server.url("/manifest/" + tag + ".json")};
    return build;
}

std::string index_for(const std::string& component, const RemoteFile& manifest, const std::string& version) {
    return R"({"gamecore":{},"linux":{")" + component + R"(":[{"availability":{"group":1,"progress":100},"manifest":{"sha1":")" +
           manifest.sha1 + R"(","size":)" + std::to_string(manifest.size) + R"(,"url":")" + manifest.url +
           R"("},"version":{"name":")" + version + R"(","released":"2024-01-01T00:00:00+00:00"}}]}})";
}

}  // namespace zr_mc_test
