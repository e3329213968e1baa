// Key pairs of the tests' own making, and signatures with them, for signed content.
#pragma once

#include <sodium.h>

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "zr_content/signing/keys.hpp"

namespace zr_content_test {

inline std::string base64(std::span<const std::uint8_t> bytes) {
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);
    return out;
}

inline std::vector<std::uint8_t> unbase64(std::string_view text) {
    std::vector<std::uint8_t> out(text.size());
    std::size_t length = 0;
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0)
        throw std::runtime_error("bad base64 in a test");
    out.resize(length);
    return out;
}

class KeyPair {
public:
    KeyPair() {
        if (sodium_init() < 0) throw std::runtime_error("libsodium did not start");
        crypto_sign_keypair(public_.data(), secret_.data());
    }
    std::string public_text() const { return base64(public_); }
    std::string key_id() const {
        zr_content::signing::TrustedKey key;
        std::copy(public_.begin(), public_.end(), key.bytes.begin());
        return zr_content::signing::key_id(key);
    }
    zr_content::SignatureFile sign(std::span<const std::uint8_t> document) const {
        std::array<std::uint8_t, crypto_sign_BYTES> signature{};
        crypto_sign_detached(signature.data(), nullptr, document.data(), document.size(), secret_.data());
        return {key_id(), base64(signature)};
    }
    zr_content::SignatureFile sign(std::string_view document) const {
        return sign(std::span(reinterpret_cast<const std::uint8_t*>(document.data()), document.size()));
    }
    // The signature file's JSON text.
    std::string signature_text(std::string_view document) const {
        auto file = sign(document);
        return R"({"keyId":")" + file.key_id + R"(","signature":")" + file.signature + R"("})";
    }

private:
    std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> public_{};
    std::array<std::uint8_t, crypto_sign_SECRETKEYBYTES> secret_{};
};

}  // namespace zr_content_test
