// The maker's signed documents: the detached signature file beside each, the Ed25519 keys the
// launcher trusts, their key ids and the check of a document against them.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "zr_content/error.hpp"

namespace zr_json {
class Writer;
}

namespace zr_content {

// `index.json.sig`, `feed.json.sig`: {keyId, signature}, the signature 64 bytes in standard
// base64.
struct SignatureFile {
    std::string key_id;
    std::string signature;
    bool operator==(const SignatureFile&) const = default;
};

// Reads a signature file's JSON text (both keys required, unknown keys skipped); a failure is
// the JSON error naming `what` ("index.json.sig", ...).
std::expected<SignatureFile, Error> read_signature_file(std::string_view text, std::string_view what);
// The same from a parsed value; the reader's message on failure. Under a RepeatedKeyScope a
// repeated key is refused.
std::expected<SignatureFile, std::string> read_signature_value(const nlohmann::json& value);
// {"keyId": ..., "signature": ...} in that order.
void write_signature_file(zr_json::Writer& out, const SignatureFile& file);

}  // namespace zr_content

namespace zr_content::signing {

// An Ed25519 public key in its compressed form, known to decompress to a curve point.
struct TrustedKey {
    std::array<std::uint8_t, 32> bytes{};
    bool operator==(const TrustedKey&) const = default;
};

// 44 characters of standard base64 (canonical padding), white space around allowed; 32 bytes
// that decompress to an edwards25519 point. Else InvalidKey.
std::expected<TrustedKey, Error> parse_public_key(std::string_view text);

// The first 16 lower-case hexadecimal digits of the SHA-256 of the key's 32 bytes.
std::string key_id(const TrustedKey& key);

// The keys of a trust table (the launcher's settings hold its texts) that parse, in table
// order; a text that does not parse is left out without a word.
std::vector<TrustedKey> trusted_keys(std::span<const std::string> key_texts);

// Checks `document` (its bytes exactly as downloaded or cached) against the signature file:
// the key is the first trusted key whose id equals the file's keyId trimmed and lower-cased
// (else UntrustedKey with the keyId as written); only that key is tried, by strict Ed25519
// verification (canonical S, no small-order R or key). Gives the key that verified.
std::expected<TrustedKey, Error> verify(std::span<const TrustedKey> keys, std::span<const std::uint8_t> document,
                                        const SignatureFile& signature);

}  // namespace zr_content::signing
