#include <gtest/gtest.h>

#include <string>

#include "zr_mc/mask.hpp"

namespace {

using zr_mc::mask::mask_with_patterns;

TEST(Mask, HidesEachKindOfSecretAndKeepsTheTextAround) {
    const std::string b64(43, 'Q');
    struct Case {
        std::string text, masked;
    };
    const Case cases[] = {
        {"", ""},
        {"[12:00:01] [Render thread/INFO]: Loaded 12 recipes", "[12:00:01] [Render thread/INFO]: Loaded 12 recipes"},
        {"--username Ali --accessToken eyAbc.123 --version 1.21", "--username Ali --accessToken ******** --version 1.21"},
        {"--ACCESSTOKEN=abc", "--ACCESSTOKEN=********"},
        {"Authorization: Bearer abcde", "Authorization: Bearer abcde"},  // five token characters: too short
        {"Authorization: bearer\tabcdef", "Authorization: bearer ********"},
        {"XBL3.0 x=2535405;eyToken, next", "XBL3.0 x=********, next"},
        {R"({"user":"ali","password":"hunter22"})", R"({"user":"ali","password":"********"})"},
        {"https://x.example/?client_secret=s3cr3t&next=1", "https://x.example/?client_secret=********&next=1"},
        {"mytoken: abc", "mytoken: ********"},  // no word boundary before the key
        {"jwt eyJhbGciOi.eyJzdWIiOi.c2lnbmF0dXJl end", "jwt ******** end"},
        {"t=M.C507_BAY.0.U.-Cabcdefghijklm!*$ ok", "t=******** ok"},
        {"<Ali> /login Gizli Şifre 123", "<Ali> /login ********"},
        {"/giriş parola", "/giriş ********"},
        {"\"/kayıt a b", "\"/kayıt ********"},
        {"/loginx parola", "/loginx parola"},  // only the command word itself
        {"k " + b64 + "= x", "k ******** x"},
        {"k A" + b64 + "= x", "k A" + b64 + "= x"},  // part of a longer base64 run
        {"at /home/ali/.zorvanta/instances/a", "at /home/********/.zorvanta/instances/a"},
        {"C:\\Users\\Ali Veli\\AppData\\x", "C:\\Users\\********\\AppData\\x"},
        {"Property user.name = ali -Xmx2G", "Property user.name = ******** -Xmx2G"},
        {"-----BEGIN RSA PRIVATE KEY-----\nMIIEow\nIBAAK\n-----END RSA PRIVATE KEY-----\nafter",
         "-----BEGIN RSA PRIVATE KEY-----********-----END RSA PRIVATE KEY-----\nafter"},
        {"token=a1b2c3 and /home/veli/x and Bearer zzzzzzzz", "token=******** and /home/********/x and Bearer ********"},
        {"password=ab\xff\xfe cd", "password=********\xff\xfe cd"},  // broken bytes do not hide the secret
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto once = mask_with_patterns(c.text);
        EXPECT_EQ(once, c.masked);
        EXPECT_EQ(mask_with_patterns(once), once);  // masking a masked text changes nothing
    }
}

TEST(Mask, ATextWithoutSecretsIsHandedBackWithoutACopy) {
    std::string line(200, 'x');
    const auto* bytes = line.data();
    auto result = mask_with_patterns(std::move(line));
    EXPECT_EQ(result.data(), bytes);
}

}  // namespace
