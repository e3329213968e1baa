#include "zr_testkit/test_ca.hpp"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fstream>
#include <stdexcept>

namespace zr_testkit {

namespace {

struct KeyFree { void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); } };
struct CertFree { void operator()(X509* cert) const { X509_free(cert); } };
struct BioFree { void operator()(BIO* bio) const { BIO_free(bio); } };
struct BigNumFree { void operator()(BIGNUM* number) const { BN_free(number); } };
struct ExtensionFree { void operator()(X509_EXTENSION* extension) const { X509_EXTENSION_free(extension); } };
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

[[noreturn]] void fail(std::string_view what) {
    std::string text = "test CA: " + std::string(what);
    if (unsigned long code = ERR_get_error()) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        text += ": ";
        text += buffer;
    }
    throw std::runtime_error(text);
}

void check(bool ok, std::string_view what) {
    if (!ok)
        fail(what);
}

Key make_key() {
    Key key(EVP_EC_gen("P-256"));
    check(key != nullptr, "cannot generate a key");
    return key;
}

void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    std::unique_ptr<X509_EXTENSION, ExtensionFree> extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
    check(extension != nullptr, "cannot build an extension");
    check(X509_add_ext(cert, extension.get(), -1) == 1, "cannot add an extension");
}

// A certificate for `subject` signed by `issuer_key`; `issuer` null means self-signed.
Cert make_cert(const std::string& common_name, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuer_key) {
    Cert cert(X509_new());
    check(cert != nullptr, "cannot allocate a certificate");
    check(X509_set_version(cert.get(), 2) == 1, "cannot set the version");

    std::unique_ptr<BIGNUM, BigNumFree> serial(BN_new());
    check(serial && BN_rand(serial.get(), 63, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1, "cannot draw a serial");
    check(BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get())) != nullptr, "cannot set the serial");

    check(X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600) != nullptr, "cannot set the start of validity");
    check(X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7 * 24 * 3600) != nullptr, "cannot set the end of validity");
    check(X509_set_pubkey(cert.get(), key) == 1, "cannot set the key");

    X509_NAME* name = X509_get_subject_name(cert.get());
    check(X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                                     reinterpret_cast<const unsigned char*>("Zorvanta launcher tests"), -1, -1, 0) == 1,
          "cannot set the organisation");
    check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                     reinterpret_cast<const unsigned char*>(common_name.c_str()), -1, -1, 0) == 1,
          "cannot set the common name");
    X509* signer = issuer ? issuer : cert.get();
    check(X509_set_issuer_name(cert.get(), X509_get_subject_name(signer)) == 1, "cannot set the issuer");

    add_extension(cert.get(), signer, NID_subject_key_identifier, "hash");
    add_extension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
    if (issuer) {
        add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        add_extension(cert.get(), signer, NID_key_usage, "critical,digitalSignature");
        add_extension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        add_extension(cert.get(), signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    } else {
        add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
        add_extension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    check(X509_sign(cert.get(), issuer_key, EVP_sha256()) > 0, "cannot sign the certificate");
    return cert;
}

std::string to_pem(X509* cert) {
    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    check(bio && PEM_write_bio_X509(bio.get(), cert) == 1, "cannot write a certificate");
    char* data = nullptr;
    long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

std::string to_pem(EVP_PKEY* key) {
    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    check(bio && PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1,
          "cannot write a key");
    char* data = nullptr;
    long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

}  // namespace

std::shared_ptr<TestCa> TestCa::create() {
    std::shared_ptr<TestCa> ca(new TestCa());
    Key ca_key = make_key();
    // The folder's random name keeps two CAs of one run apart for anyone reading a chain.
    Cert ca_cert = make_cert("Zorvanta test CA " + ca->folder_.path().filename().string(), ca_key.get(), nullptr,
                             ca_key.get());
    Key leaf_key = make_key();
    Cert leaf_cert = make_cert("127.0.0.1", leaf_key.get(), ca_cert.get(), ca_key.get());

    ca->ca_pem_ = to_pem(ca_cert.get());
    ca->leaf_cert_pem_ = to_pem(leaf_cert.get());
    ca->leaf_key_pem_ = to_pem(leaf_key.get());
    ca->ca_file_ = ca->folder_.path() / "ca.pem";
    std::ofstream out(ca->ca_file_, std::ios::binary);
    out << ca->ca_pem_;
    out.close();
    if (!out)
        throw std::runtime_error("test CA: cannot write " + ca->ca_file_.string());
    return ca;
}

}  // namespace zr_testkit
