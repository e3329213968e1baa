// A certificate authority made at test time, so that TLS stand-ins are reached with
// certificate verification on, exactly as in production.
//
//   auto ca = zr_testkit::TestCa::create();
//   curl_easy_setopt(curl, CURLOPT_CAINFO, ca->ca_file().c_str());   // trust this CA only
//   // a server presents ca->leaf_cert_pem() / ca->leaf_key_pem()
//
// The leaf is valid for "127.0.0.1" (IP address) and "localhost" (DNS name) through
// subjectAltName, for server authentication. Keys are ECDSA P-256; certificates are valid
// from an hour ago for a week. Each call makes a new CA, so a client given another CA's file
// fails verification. The PEM file lives in a temporary folder removed with the object.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "zr_testkit/temp_dir.hpp"

namespace zr_testkit {

class TestCa {
public:
    // Throws std::runtime_error when OpenSSL fails (a broken test machine, not a test outcome).
    static std::shared_ptr<TestCa> create();

    const std::filesystem::path& ca_file() const { return ca_file_; }  // the CA certificate, PEM
    const std::string& ca_pem() const { return ca_pem_; }
    const std::string& leaf_cert_pem() const { return leaf_cert_pem_; }
    const std::string& leaf_key_pem() const { return leaf_key_pem_; }

private:
    TestCa() = default;

    TempDir folder_{"zr-test-ca-"};
    std::filesystem::path ca_file_;
    std::string ca_pem_;
    std::string leaf_cert_pem_;
    std::string leaf_key_pem_;
};

}  // namespace zr_testkit
