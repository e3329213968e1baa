#include "zr_content/signing/keys.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include "signing_support.hpp"

namespace {

namespace signing = zr_content::signing;
using zr_content_test::KeyPair;

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

TEST(ContentSigning, ParsesKeyTextsAndDerivesTheirIds) {
    KeyPair pair;
    auto key = signing::parse_public_key("  " + pair.public_text() + "\n");
    ASSERT_TRUE(key) << zr_content::to_string(key.error());
    EXPECT_EQ(signing::key_id(*key), pair.key_id());
    EXPECT_EQ(signing::key_id(*key).size(), 16u);

    struct Case {
        std::string text;
        std::string message;
    };
    const std::string text = pair.public_text();
    const Case cases[] = {
        {text.substr(0, 43), "invalid key: the public key is not valid base64"},  // padding missing
        {"not base64!", "invalid key: the public key is not valid base64"},
        {zr_content_test::base64(std::vector<std::uint8_t>(31, 1)), "invalid key: the public key must be 32 bytes"},
        // y = 2 has no x on the curve.
        {zr_content_test::base64([] {
             std::vector<std::uint8_t> y(32, 0);
             y[0] = 2;
             return y;
         }()),
         "invalid key: the public key is not a valid Ed25519 point"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto refused = signing::parse_public_key(c.text);
        ASSERT_FALSE(refused);
        EXPECT_EQ(zr_content::to_string(refused.error()), c.message);
    }
    // The trust table keeps the texts that parse, in order.
    KeyPair second;
    const std::string table[] = {pair.public_text(), "broken", second.public_text()};
    auto keys = signing::trusted_keys(table);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(signing::key_id(keys[1]), second.key_id());
}

TEST(ContentSigning, ChoosesTheKeyByIdAndChecksOnlyThatKey) {
    KeyPair first, second;
    const std::string table[] = {first.public_text(), second.public_text()};
    const auto keys = signing::trusted_keys(table);
    const auto document = bytes_of("{\"sequence\":1}\n");

    auto by_second = signing::verify(keys, document, second.sign(document));
    ASSERT_TRUE(by_second) << zr_content::to_string(by_second.error());
    EXPECT_EQ(signing::key_id(*by_second), second.key_id());

    // The id in capitals, with white space around it, still selects the key.
    auto loose = first.sign(document);
    for (auto& c : loose.key_id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    loose.key_id = " " + loose.key_id + "\n";
    EXPECT_TRUE(signing::verify(keys, document, loose));

    // Named the second key but made by the first: the first is not tried.
    auto misnamed = first.sign(document);
    misnamed.key_id = second.key_id();
    EXPECT_EQ(signing::verify(keys, document, misnamed).error().kind, zr_content::ErrorKind::BadSignature);

    // One trailing line break more is another document.
    auto longer = bytes_of("{\"sequence\":1}\n\n");
    EXPECT_EQ(zr_content::to_string(signing::verify(keys, longer, first.sign(document)).error()),
              "the content index signature is invalid");

    // Ids of 15 or 17 characters never match; the error shows the id as written.
    for (std::string id : {first.key_id().substr(0, 15) + " ", first.key_id() + "0"}) {
        auto signature = first.sign(document);
        signature.key_id = id;
        auto refused = signing::verify(keys, document, signature);
        ASSERT_FALSE(refused);
        EXPECT_EQ(zr_content::to_string(refused.error()), "the content index is signed by an untrusted key (" + id + ")");
    }
}

TEST(ContentSigning, RefusesMalformedAndLenientSignatures) {
    KeyPair pair;
    const std::string table[] = {pair.public_text()};
    const auto keys = signing::trusted_keys(table);
    const auto document = bytes_of("content");
    const auto good = pair.sign(document);
    auto raw = zr_content_test::unbase64(good.signature);

    // S + L: the same point arithmetic, but S is not below the group order.
    static const std::uint8_t order[32] = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7,
                                           0xa2, 0xde, 0xf9, 0xde, 0x14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10};
    auto stretched = raw;
    unsigned carry = 0;
    for (std::size_t i = 0; i < 32; ++i) {
        unsigned sum = stretched[32 + i] + order[i] + carry;
        stretched[32 + i] = static_cast<std::uint8_t>(sum);
        carry = sum >> 8;
    }
    auto with_bytes = [&good](std::vector<std::uint8_t> bytes) {
        auto signature = good;
        signature.signature = zr_content_test::base64(bytes);
        return signature;
    };
    const zr_content::SignatureFile cases[] = {
        with_bytes(stretched),
        with_bytes(std::vector<std::uint8_t>(raw.begin(), raw.begin() + 63)),
        with_bytes([&raw] { auto longer = raw; longer.push_back(0); return longer; }()),
        {good.key_id, good.signature.substr(0, good.signature.size() - 2)},  // padding missing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signature);
        auto refused = signing::verify(keys, document, c);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().kind, zr_content::ErrorKind::BadSignature);
    }
    EXPECT_TRUE(signing::verify(keys, document, {good.key_id, "  " + good.signature + "\n"}));

    // The neutral point as key, R the neutral point and S zero hold for a lenient verifier
    // ([0]B − [k]A = R for every message); the strict check refuses them.
    std::vector<std::uint8_t> neutral(32, 0);
    neutral[0] = 1;
    auto small = signing::parse_public_key(zr_content_test::base64(neutral));
    ASSERT_TRUE(small);
    std::vector<std::uint8_t> forged = neutral;
    forged.resize(64, 0);
    const signing::TrustedKey small_keys[] = {*small};
    auto refused = signing::verify(small_keys, document, {signing::key_id(*small), zr_content_test::base64(forged)});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, zr_content::ErrorKind::BadSignature);
}

TEST(SignatureFile, ReadsBothKeysAndNamesTheFileOnFailure) {
    auto file = zr_content::read_signature_file(R"({"keyId":"abc","signature":"c2ln","extra":[1]})", "index.json.sig");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->key_id, "abc");
    EXPECT_EQ(file->signature, "c2ln");
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {R"({"keyId":"abc"})", "invalid JSON in index.json.sig: missing field `signature`"},
        {R"({"keyId":"a","keyId":"b","signature":"s"})", "invalid JSON in index.json.sig: duplicate field `keyId`"},
        {R"({"keyId":1,"signature":"s"})", "invalid JSON in index.json.sig: invalid type: integer `1`, expected a string"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto refused = zr_content::read_signature_file(c.text, "index.json.sig");
        ASSERT_FALSE(refused);
        EXPECT_EQ(zr_content::to_string(refused.error()), c.message);
    }
    EXPECT_FALSE(zr_content::read_signature_file(R"({"keyId":"a","signature":"s"} x)", "feed.json.sig"));
}

}  // namespace
