#pragma once
// A self-signed certificate and its key, made in memory for one test's TLS server, valid for one
// IP address; the certificate doubles as the CA the client trusts.

#include <filesystem>
#include <string>

namespace Whitmoor::Tests {

struct TestCertificate {
    std::string CertificatePem;
    std::string KeyPem;

    static TestCertificate Make(const std::string& ipAddress);
    void WriteTo(const std::filesystem::path& certificateFile, const std::filesystem::path& keyFile) const;
};

}  // namespace Whitmoor::Tests
