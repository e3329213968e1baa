#include "zr_content/signing/keys.hpp"

#include <openssl/bn.h>
#include <openssl/sha.h>
#include <sodium.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "zr_mc/text.hpp"
#include "read_support.hpp"
#include "text.hpp"
#include "zr_json/strict.hpp"
#include "zr_net/hash.hpp"

namespace zr_content {

std::expected<SignatureFile, std::string> read_signature_value(const nlohmann::json& value) {
    constexpr std::string_view keys[] = {"keyId", "signature"};
    auto source = zr_json::RecordSource::open(value, "SignatureFile", 2);
    if (!source) return std::unexpected(source.error());
    if (auto repeated = source->repeated(keys)) return std::unexpected(*repeated);
    SignatureFile file;
    bool has_key = false, has_signature = false;
    if (auto failure = read_support::member(*source, "keyId", 0, zr_json::read_string, file.key_id, &has_key))
        return std::unexpected(*failure);
    if (auto failure = read_support::member(*source, "signature", 1, zr_json::read_string, file.signature, &has_signature))
        return std::unexpected(*failure);
    if (!has_key) return std::unexpected(zr_json::missing_field("keyId"));
    if (!has_signature) return std::unexpected(zr_json::missing_field("signature"));
    return file;
}

std::expected<SignatureFile, Error> read_signature_file(std::string_view json_text, std::string_view what) {
    auto document = zr_json::parse_strict(json_text);
    if (!document) return std::unexpected(Error::json(std::string(what), document.error().message));
    auto file = read_signature_value(*document);
    if (!file) return std::unexpected(Error::json(std::string(what), file.error()));
    return *file;
}

void write_signature_file(zr_json::Writer& out, const SignatureFile& file) {
    out.begin_object();
    out.key("keyId");
    out.string(file.key_id);
    out.key("signature");
    out.string(file.signature);
    out.end_object();
}

}  // namespace zr_content

namespace zr_content::signing {
namespace {

bool sodium_ready() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Standard base64 with canonical padding and zero trailing bits; no white space inside.
std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view encoded) {
    if (!sodium_ready()) return std::nullopt;
    std::vector<std::uint8_t> out(encoded.size() / 4 * 3 + 3);
    std::size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(out.data(), out.size(), encoded.data(), encoded.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != encoded.data() + encoded.size())
        return std::nullopt;
    out.resize(length);
    return out;
}

struct BnFree {
    void operator()(BIGNUM* number) const { BN_free(number); }
};
struct CtxFree {
    void operator()(BN_CTX* context) const { BN_CTX_free(context); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;

// Whether the 32 bytes decompress to an edwards25519 point: with y read little-endian
// (sign bit cleared), x² = (y² − 1) / (d·y² + 1) mod p must have a square root, and x = 0
// cannot carry the sign bit.
bool decompresses(const std::array<std::uint8_t, 32>& encoded) {
    std::array<std::uint8_t, 32> big_endian{};
    for (std::size_t i = 0; i < 32; ++i) big_endian[i] = encoded[31 - i];
    const bool sign = (big_endian[0] & 0x80) != 0;
    big_endian[0] &= 0x7f;
    std::unique_ptr<BN_CTX, CtxFree> context(BN_CTX_new());
    Bn p(BN_new()), y(BN_bin2bn(big_endian.data(), 32, nullptr)), d(BN_new()), y2(BN_new()), u(BN_new()),
        v(BN_new()), x2(BN_new()), t(BN_new());
    if (!context || !p || !y || !d || !y2 || !u || !v || !x2 || !t) return false;
    // p = 2^255 − 19; d = −121665 / 121666 mod p.
    BN_set_bit(p.get(), 255);
    BN_sub_word(p.get(), 19);
    Bn numerator(BN_new()), denominator(BN_new());
    BN_set_word(numerator.get(), 121665);
    BN_sub(numerator.get(), p.get(), numerator.get());
    BN_set_word(denominator.get(), 121666);
    if (!BN_mod_inverse(t.get(), denominator.get(), p.get(), context.get())) return false;
    BN_mod_mul(d.get(), numerator.get(), t.get(), p.get(), context.get());
    BN_nnmod(y.get(), y.get(), p.get(), context.get());
    BN_mod_sqr(y2.get(), y.get(), p.get(), context.get());
    BN_one(t.get());
    BN_mod_sub(u.get(), y2.get(), t.get(), p.get(), context.get());
    BN_mod_mul(v.get(), d.get(), y2.get(), p.get(), context.get());
    BN_mod_add(v.get(), v.get(), t.get(), p.get(), context.get());
    if (!BN_mod_inverse(t.get(), v.get(), p.get(), context.get())) return false;
    BN_mod_mul(x2.get(), u.get(), t.get(), p.get(), context.get());
    if (BN_is_zero(x2.get())) return !sign;
    Bn root(BN_mod_sqrt(nullptr, x2.get(), p.get(), context.get()));
    if (!root) return false;
    // BN_mod_sqrt does not check its answer when the number is not a square.
    BN_mod_sqr(t.get(), root.get(), p.get(), context.get());
    return BN_cmp(t.get(), x2.get()) == 0;
}

}  // namespace

std::expected<TrustedKey, Error> parse_public_key(std::string_view key_text) {
    auto bytes = decode_base64(text::trim_unicode(key_text));
    if (!bytes) return std::unexpected(Error::invalid_key("the public key is not valid base64"));
    if (bytes->size() != 32) return std::unexpected(Error::invalid_key("the public key must be 32 bytes"));
    TrustedKey key;
    std::copy(bytes->begin(), bytes->end(), key.bytes.begin());
    if (!decompresses(key.bytes)) return std::unexpected(Error::invalid_key("the public key is not a valid Ed25519 point"));
    return key;
}

std::string key_id(const TrustedKey& key) {
    std::array<std::uint8_t, SHA256_DIGEST_LENGTH> digest{};
    SHA256(key.bytes.data(), key.bytes.size(), digest.data());
    return zr_net::hash::hex_text(digest).substr(0, 16);
}

std::vector<TrustedKey> trusted_keys(std::span<const std::string> key_texts) {
    std::vector<TrustedKey> keys;
    for (const auto& text : key_texts)
        if (auto key = parse_public_key(text)) keys.push_back(*key);
    return keys;
}

std::expected<TrustedKey, Error> verify(std::span<const TrustedKey> keys, std::span<const std::uint8_t> document,
                                        const SignatureFile& signature) {
    const auto wanted = zr_mc::text::ascii_lower(text::trim_unicode(signature.key_id));
    const TrustedKey* chosen = nullptr;
    for (const auto& key : keys) {
        if (key_id(key) == wanted) {
            chosen = &key;
            break;
        }
    }
    if (!chosen) return std::unexpected(Error::untrusted_key(signature.key_id));
    auto bytes = decode_base64(text::trim_unicode(signature.signature));
    if (!bytes || bytes->size() != crypto_sign_BYTES) return std::unexpected(Error::bad_signature());
    // libsodium's check is the strict one: S below the group order, R and the key not of small
    // order, the key canonical.
    if (crypto_sign_verify_detached(bytes->data(), document.data(), document.size(), chosen->bytes.data()) != 0)
        return std::unexpected(Error::bad_signature());
    return *chosen;
}

}  // namespace zr_content::signing
