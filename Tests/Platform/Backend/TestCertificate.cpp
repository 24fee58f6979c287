/*
 * Builds a P-256 key and a self-signed X.509 certificate with OpenSSL and returns both as PEM
 * text. Make fills in the certificate, adds the extensions and signs last, because the signature
 * covers everything set before it. OpenSSL objects are held by Owned, so a throw on the way frees
 * them.
 */
#include "Tests/Platform/Backend/TestCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fstream>
#include <memory>
#include <stdexcept>

namespace Whitmoor::Tests {

namespace {

// The deleter is an integral_constant that converts to the function pointer Free, so it takes no
// constructor argument and holds no state. unique_ptr does not call it for null.
template <class T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, std::integral_constant<decltype(Free), Free>>;

void AddExtension(X509* certificate, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate is passed as both issuer and subject, as it signs itself.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    Owned<X509_EXTENSION, X509_EXTENSION_free> extension(
        X509V3_EXT_conf_nid(nullptr, &context, nid, const_cast<char*>(value.c_str())));
    // X509_add_ext stores a copy, so the extension is still freed here; -1 appends it after the
    // earlier ones.
    if (!extension || X509_add_ext(certificate, extension.get(), -1) != 1) {
        throw std::runtime_error("Could not add a certificate extension");
    }
}

// The pointer leads into the BIO's own buffer, so the text is copied out before the BIO is freed.
// The size is needed because the buffer is not null-terminated.
std::string ReadBio(BIO* bio) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<std::size_t>(size));
}

}  // namespace

TestCertificate TestCertificate::Make(const std::string& ipAddress) {
    Owned<EVP_PKEY, EVP_PKEY_free> key(EVP_EC_gen("P-256"));
    Owned<X509, X509_free> certificate(X509_new());
    if (!key || !certificate) {
        throw std::runtime_error("Could not make a test key");
    }
    // Versions count from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1);
    // Starts an hour in the past, so a clock slightly behind still accepts it; with the 24 hours
    // ahead, the window is 25 hours long.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 24 * 3600);
    X509_set_pubkey(certificate.get(), key.get());
    // This name belongs to the certificate and must not be freed; setting it as the issuer below
    // copies it.
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(ipAddress.c_str()), -1, -1, 0);
    X509_set_issuer_name(certificate.get(), name);
    // Lets the client use the certificate itself as a trusted CA.
    AddExtension(certificate.get(), NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(certificate.get(), NID_key_usage, "critical,digitalSignature,keyCertSign");
    // TLS clients match an IP address against the IP entries here, not against the common name.
    AddExtension(certificate.get(), NID_subject_alt_name, "IP:" + ipAddress);
    // Returns the signature's size, with 0 for failure.
    if (X509_sign(certificate.get(), key.get(), EVP_sha256()) == 0) {
        throw std::runtime_error("Could not sign the test certificate");
    }
    // BIO_free_all returns void as Owned requires, whereas BIO_free returns int.
    Owned<BIO, BIO_free_all> certificateBio(BIO_new(BIO_s_mem()));
    Owned<BIO, BIO_free_all> keyBio(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(certificateBio.get(), certificate.get());
    // With no cipher given, the key is written unencrypted and needs no password.
    PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    return TestCertificate{ReadBio(certificateBio.get()), ReadBio(keyBio.get())};
}

void TestCertificate::WriteTo(const std::filesystem::path& certificateFile,
                              const std::filesystem::path& keyFile) const {
    // Each temporary stream closes at the end of its statement, so the text is flushed before the
    // method returns.
    std::ofstream(certificateFile) << CertificatePem;
    std::ofstream(keyFile) << KeyPem;
}

}  // namespace Whitmoor::Tests
