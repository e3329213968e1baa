#include "zr_mc/instance/ias.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>

#include "zr_json/json.hpp"
#include "zr_json/strict.hpp"
#include "zr_mc/paths.hpp"
#include "../text.hpp"

namespace zr_mc::instance::ias {
namespace fs = std::filesystem;
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t largest_file = 4 * 1024 * 1024;
constexpr std::size_t largest_content = 16 * 1024 * 1024;

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool u16(std::uint16_t& out) {
        if (left() < 2) return false;
        out = static_cast<std::uint16_t>(bytes_[at_] << 8 | bytes_[at_ + 1]);
        at_ += 2;
        return true;
    }
    bool skip(std::size_t count) {
        if (left() < count) return false;
        at_ += count;
        return true;
    }
    std::span<const std::uint8_t> take(std::size_t count) {
        auto part = bytes_.subspan(at_, count);
        at_ += count;
        return part;
    }
    std::size_t left() const { return bytes_.size() - at_; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// One Java modified-UTF-8 string.
std::expected<Utf16, IasLeftReason> read_java_utf(Reader& reader) {
    std::uint16_t length = 0;
    if (!reader.u16(length) || reader.left() < length) return std::unexpected(IasLeftReason::Truncated);
    auto bytes = reader.take(length);
    Utf16 out;
    for (std::size_t i = 0; i < bytes.size();) {
        auto a = bytes[i];
        if (a < 0x80) {
            out.push_back(a);
            i += 1;
        } else if ((a & 0xE0) == 0xC0) {
            if (i + 1 >= bytes.size() || (bytes[i + 1] & 0xC0) != 0x80) return std::unexpected(IasLeftReason::BadText);
            out.push_back(static_cast<char16_t>((a & 0x1F) << 6 | (bytes[i + 1] & 0x3F)));
            i += 2;
        } else if ((a & 0xF0) == 0xE0) {
            if (i + 2 >= bytes.size() || (bytes[i + 1] & 0xC0) != 0x80 || (bytes[i + 2] & 0xC0) != 0x80)
                return std::unexpected(IasLeftReason::BadText);
            out.push_back(static_cast<char16_t>((a & 0x0F) << 12 | (bytes[i + 1] & 0x3F) << 6 | (bytes[i + 2] & 0x3F)));
            i += 3;
        } else {
            return std::unexpected(IasLeftReason::BadText);
        }
    }
    return out;
}

bool equal_ignoring_ascii_case(const Utf16& existing, std::string_view candidate) {
    if (existing.size() != candidate.size()) return false;
    for (std::size_t i = 0; i < existing.size(); ++i) {
        if (existing[i] > 127) return false;
        auto lower = [](unsigned c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
        if (lower(existing[i]) != lower(static_cast<unsigned char>(candidate[i]))) return false;
    }
    return true;
}

bool good_username(std::string_view name) {
    if (name.size() < 3 || name.size() > 16) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

bool version_nine(std::string_view version) {
    return version == "9" || (version.size() > 1 && version[0] == '9' && (version[1] == '.' || version[1] == '-' || version[1] == '+'));
}

std::expected<Bytes, IasLeftReason> deflate_level6(std::span<const std::uint8_t> content) {
    uLongf size = compressBound(static_cast<uLong>(content.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, content.data(), static_cast<uLong>(content.size()), 6) != Z_OK)
        return std::unexpected(IasLeftReason::Corrupt);
    out.resize(size);
    return out;
}

std::optional<std::vector<std::string>> read_record(const fs::path& path, bool& unreadable) {
    auto read = text::read_file(path);
    if (!read) {
        unreadable = read.error() != std::errc::no_such_file_or_directory;
        return unreadable ? std::nullopt : std::optional(std::vector<std::string>{});
    }
    auto document = zr_json::parse_strict(*read);
    unreadable = true;
    if (!document || !document->is_object()) return std::nullopt;
    auto names = document->find("names");
    if (names == document->end() || !names->is_array()) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& name : *names) {
        if (!name.is_string()) return std::nullopt;
        out.push_back(name.get<std::string>());
    }
    unreadable = false;
    return out;
}

std::expected<void, Error> write_sync_record(const fs::path& path, const std::vector<std::string>& names) {
    zr_json::Writer out;
    out.begin_object();
    out.key("names");
    out.begin_array();
    for (const auto& name : names) out.string(name);
    out.end_array();
    out.end_object();
    return paths::write_file_synced(path, out.text());
}

std::expected<void, Error> write_durably(const fs::path& path, std::span<const std::uint8_t> bytes, mode_t mode) {
    auto temporary = path_with_suffix(path, ".zorvanta-tmp");
    ::unlink(temporary.c_str());
    auto fail = [&](int code) {
        ::unlink(temporary.c_str());
        return std::unexpected(Error::io(path, std::error_code(code, std::generic_category())));
    };
    // Owner-only while it is written: the file holds account secrets.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return std::unexpected(Error::io(path, std::error_code(errno, std::generic_category())));
    std::size_t done = 0;
    while (done < bytes.size()) {
        auto written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            int code = written < 0 ? errno : EIO;
            ::close(fd);
            return fail(code);
        }
        done += static_cast<std::size_t>(written);
    }
    while (::fsync(fd) != 0) {
        if (errno == EINTR) continue;
        int code = errno;
        ::close(fd);
        return fail(code);
    }
    ::close(fd);
    if (::chmod(temporary.c_str(), mode) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) return fail(errno);
    paths::fsync_path(path.parent_path());
    return {};
}

}  // namespace

std::string_view to_string(IasLeftReason reason) {
    switch (reason) {
        case IasLeftReason::NotAFile: return "NotAFile";
        case IasLeftReason::ReadOnly: return "ReadOnly";
        case IasLeftReason::TooLarge: return "TooLarge";
        case IasLeftReason::Corrupt: return "Corrupt";
        case IasLeftReason::TrailingData: return "TrailingData";
        case IasLeftReason::Truncated: return "Truncated";
        case IasLeftReason::BadText: return "BadText";
        case IasLeftReason::UnknownAccountType: return "UnknownAccountType";
        case IasLeftReason::TrailingBytes: return "TrailingBytes";
        case IasLeftReason::ChangedMeanwhile: return "ChangedMeanwhile";
        case IasLeftReason::RecordUnreadable: return "RecordUnreadable";
        case IasLeftReason::UnsupportedVersion: return "UnsupportedVersion";
    }
    return "Corrupt";
}

fs::path path_with_suffix(const fs::path& path, std::string_view suffix) {
    auto sibling = path;
    sibling.replace_filename(path.filename().string() + std::string(suffix));
    return sibling;
}

std::expected<Bytes, IasLeftReason> inflate_accounts(std::span<const std::uint8_t> bytes) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return std::unexpected(IasLeftReason::Corrupt);
    struct End {
        z_stream* stream;
        ~End() { inflateEnd(stream); }
    } end{&stream};
    Bytes out(std::clamp<std::size_t>(bytes.size() * 4, 256, 64 * 1024));
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    std::size_t produced = 0;
    while (true) {
        if (produced == out.size()) {
            if (out.size() >= largest_content) return std::unexpected(IasLeftReason::TooLarge);
            out.resize(std::min(out.size() + std::max<std::size_t>(out.size(), 256), largest_content));
        }
        stream.next_out = out.data() + produced;
        stream.avail_out = static_cast<uInt>(out.size() - produced);
        auto in_before = stream.avail_in;
        auto out_before = stream.avail_out;
        int status = inflate(&stream, Z_NO_FLUSH);
        produced = out.size() - stream.avail_out;
        if (status == Z_STREAM_END) break;
        if (status != Z_OK && status != Z_BUF_ERROR) return std::unexpected(IasLeftReason::Corrupt);
        if (stream.avail_in == in_before && stream.avail_out == out_before) return std::unexpected(IasLeftReason::Corrupt);
    }
    if (produced > largest_content) return std::unexpected(IasLeftReason::TooLarge);
    if (stream.avail_in != 0) return std::unexpected(IasLeftReason::TrailingData);
    out.resize(produced);
    // zlib checks the Adler-32 trailer itself; a stream this short cannot hold one.
    if (bytes.size() <= 3) return std::unexpected(IasLeftReason::Corrupt);
    return out;
}

std::expected<std::vector<Utf16>, IasLeftReason> parse_accounts(std::span<const std::uint8_t> content) {
    Reader reader(content);
    std::uint16_t count = 0;
    if (!reader.u16(count)) return std::unexpected(IasLeftReason::Truncated);
    std::vector<Utf16> names;
    for (std::uint16_t i = 0; i < count; ++i) {
        auto type = read_java_utf(reader);
        if (!type) return std::unexpected(type.error());
        if (*type == u"ias:microsoft_v1") {
            if (!reader.skip(17)) return std::unexpected(IasLeftReason::Truncated);
            auto name = read_java_utf(reader);
            if (!name) return std::unexpected(name.error());
            std::uint16_t block = 0;
            if (!reader.u16(block) || !reader.skip(block)) return std::unexpected(IasLeftReason::Truncated);
            names.push_back(std::move(*name));
        } else if (*type == u"ias:offline_v1" || *type == u"ias:offline_v2") {
            auto name = read_java_utf(reader);
            if (!name) return std::unexpected(name.error());
            if (*type == u"ias:offline_v2") {
                std::uint8_t flag = 0;
                if (reader.left() < 1) return std::unexpected(IasLeftReason::Truncated);
                flag = reader.take(1)[0];
                if (flag != 0 && !reader.skip(16)) return std::unexpected(IasLeftReason::Truncated);
            }
            names.push_back(std::move(*name));
        } else {
            return std::unexpected(IasLeftReason::UnknownAccountType);
        }
    }
    if (reader.left() != 0) return std::unexpected(IasLeftReason::TrailingBytes);
    return names;
}

std::expected<Merge, IasLeftReason> merge_accounts(std::span<const std::uint8_t> file_bytes, const std::vector<std::string>& candidates) {
    auto content = inflate_accounts(file_bytes);
    if (!content) return std::unexpected(content.error());
    auto existing = parse_accounts(*content);
    if (!existing) return std::unexpected(existing.error());
    Merge merge;
    for (const auto& candidate : candidates) {
        bool present = std::any_of(existing->begin(), existing->end(), [&](const Utf16& name) { return equal_ignoring_ascii_case(name, candidate); });
        if (present) merge.present.push_back(candidate);
        else if (merge.added.size() < 65535 - existing->size()) merge.added.push_back(candidate);
    }
    if (merge.added.empty()) return merge;
    auto total = existing->size() + merge.added.size();
    Bytes next{static_cast<std::uint8_t>(total >> 8), static_cast<std::uint8_t>(total & 0xFF)};
    next.insert(next.end(), content->begin() + 2, content->end());
    for (const auto& name : merge.added) {
        constexpr std::string_view type = "ias:offline_v1";
        next.push_back(0), next.push_back(static_cast<std::uint8_t>(type.size()));
        next.insert(next.end(), type.begin(), type.end());
        next.push_back(static_cast<std::uint8_t>(name.size() >> 8)), next.push_back(static_cast<std::uint8_t>(name.size() & 0xFF));
        next.insert(next.end(), name.begin(), name.end());
    }
    auto compressed = deflate_level6(next);
    if (!compressed) return std::unexpected(compressed.error());
    auto check = inflate_accounts(*compressed);
    if (!check || *check != next) return std::unexpected(IasLeftReason::Corrupt);
    auto names = parse_accounts(*check);
    if (!names || names->size() != total) return std::unexpected(IasLeftReason::Corrupt);
    merge.new_bytes = std::move(*compressed);
    return merge;
}

std::expected<IasSync, Error> sync_ias_accounts(const fs::path& game_dir, std::string_view mod_version,
                                                const std::vector<std::string>& usernames) {
    auto left = [](IasLeftReason reason) { return IasSync{IasSync::Kind::LeftAsIs, 0, reason}; };
    if (!version_nine(mod_version)) return left(IasLeftReason::UnsupportedVersion);
    auto parent = game_dir.parent_path();
    if (game_dir.empty() || parent.empty() || game_dir == game_dir.root_path()) return left(IasLeftReason::RecordUnreadable);
    auto record_path = parent / ".launcher" / "ias-synced.json";
    bool unreadable = false;
    auto recorded = read_record(record_path, unreadable);
    if (!recorded) return left(IasLeftReason::RecordUnreadable);

    std::vector<std::string> candidates;
    for (const auto& name : usernames) {
        if (!good_username(name)) continue;
        auto lower = text::ascii_lower(name);
        auto same = [&](const std::string& other) { return text::ascii_lower(other) == lower; };
        if (std::any_of(recorded->begin(), recorded->end(), same) || std::any_of(candidates.begin(), candidates.end(), same)) continue;
        candidates.push_back(name);
    }
    if (candidates.empty()) return IasSync{};

    auto accounts = game_dir / std::string(accounts_relative_path);
    struct stat seen {};
    if (::lstat(accounts.c_str(), &seen) != 0) {
        if (errno == ENOENT) return IasSync{IasSync::Kind::NoAccountsFile, 0, std::nullopt};
        return std::unexpected(Error::io(accounts, std::error_code(errno, std::generic_category())));
    }
    if (!S_ISREG(seen.st_mode)) return left(IasLeftReason::NotAFile);
    if ((seen.st_mode & 0222) == 0) return left(IasLeftReason::ReadOnly);
    if (static_cast<std::uint64_t>(seen.st_size) > largest_file) return left(IasLeftReason::TooLarge);
    auto read = text::read_file(accounts);
    if (!read) return std::unexpected(Error::io(accounts, read.error()));
    Bytes old_bytes(read->begin(), read->end());

    auto merge = merge_accounts(old_bytes, candidates);
    if (!merge) return left(merge.error());

    std::vector<std::string> names = *recorded;
    for (const auto& name : merge->added) names.push_back(text::ascii_lower(name));
    for (const auto& name : merge->present) names.push_back(text::ascii_lower(name));
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    if (auto written = write_sync_record(record_path, names); !written) return std::unexpected(written.error());
    if (!merge->new_bytes) return IasSync{};

    auto restore_record = [&] { (void)write_sync_record(record_path, *recorded); };
    struct stat now {};
    if (::lstat(accounts.c_str(), &now) != 0) {
        restore_record();
        return std::unexpected(Error::io(accounts, std::error_code(errno, std::generic_category())));
    }
    if (!S_ISREG(now.st_mode) || now.st_size != static_cast<off_t>(old_bytes.size()) || now.st_mtim.tv_sec != seen.st_mtim.tv_sec ||
        now.st_mtim.tv_nsec != seen.st_mtim.tv_nsec) {
        restore_record();
        return left(IasLeftReason::ChangedMeanwhile);
    }
    auto mode = seen.st_mode & 07777;
    // The backup is the launcher's own copy of account secrets: owner-only, whatever the mod chose.
    auto backed_up = write_durably(path_with_suffix(accounts, ".zorvanta-bak"), old_bytes, 0600);
    auto replaced = backed_up ? write_durably(accounts, *merge->new_bytes, mode) : backed_up;
    if (!replaced) {
        restore_record();
        return std::unexpected(replaced.error());
    }
    return IasSync{IasSync::Kind::Added, merge->added.size(), std::nullopt};
}

std::optional<std::string> installed_ias_version(const mods::scan::ModFolderScan& scan) {
    for (const auto& file : scan.mods) {
        if (file.jar->problem)
            continue;
        for (const auto& mod : file.jar->mods)
            if (mod.id == "ias")
                return mod.version.value_or("");
    }
    return std::nullopt;
}

}  // namespace zr_mc::instance::ias
