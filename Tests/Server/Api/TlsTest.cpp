// TLS: with a certificate and key configured, HTTP and the listen WebSocket are served over TLS
// (a self-signed certificate made for the test) and plain connections get nowhere.
#include <utility>
// <utility> before Asio: Boost 1.74 forgets it.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <cstdio>

#include "Tests/Server/Api/ApiTestSupport.h"

namespace Whitmoor::Tests {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

// Writes a self-signed certificate for 127.0.0.1 and its key as PEM files.
void MakeCertificate(const std::filesystem::path& certificate, const std::filesystem::path& key) {
    EVP_PKEY* pkey = EVP_EC_gen("P-256");
    X509* x509 = X509_new();
    // The version field counts from zero, so 2 means X.509 version 3.
    X509_set_version(x509, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x509), 1);
    // Valid from a minute ago, so that a small difference in clocks does not make it not yet
    // valid, until an hour from now.
    X509_gmtime_adj(X509_getm_notBefore(x509), -60);
    X509_gmtime_adj(X509_getm_notAfter(x509), 3600);
    X509_set_pubkey(x509, pkey);
    X509_NAME* name = X509_get_subject_name(x509);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    // The issuer is the certificate's own subject and the signature comes from its own key, which
    // lets the client use the same file as its trust root.
    X509_set_issuer_name(x509, name);
    // Signing comes last because the signature covers the fields set above; a later change would
    // invalidate it.
    X509_sign(x509, pkey, EVP_sha256());
    FILE* out = std::fopen(certificate.c_str(), "w");
    PEM_write_X509(out, x509);
    std::fclose(out);
    out = std::fopen(key.c_str(), "w");
    // No cipher is given, so the key is written unencrypted and can be read without a passphrase.
    PEM_write_PrivateKey(out, pkey, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(out);
    X509_free(x509);
    EVP_PKEY_free(pkey);
}

class Tls : public ApiFixture {
protected:
    void Adjust(Server::Core::ServerConfig& config) override {
        // TestServer puts the data folder directly under the backend's folder, so the parent
        // already exists and is deleted with the backend at the end.
        _certificate = config.DataFolder.parent_path() / "cert.pem";
        auto key = config.DataFolder.parent_path() / "key.pem";
        MakeCertificate(_certificate, key);
        config.TlsCertificate = _certificate;
        config.TlsPrivateKey = key;
    }

    // Kept for the test body, which loads it as its trust root.
    std::filesystem::path _certificate;
};

TEST_P(Tls, ServesHttpsAndSecureListens) {
    // rfind from position 0 can match only at the start, so this checks the prefix.
    EXPECT_EQ(Server().Server().LocalUrl().rfind("https://", 0), 0u);
    asio::io_context io;
    ssl::context context(ssl::context::tls_client);
    // The test's certificate is the only root loaded, and with verify_peer the handshake fails
    // unless the server presents one that leads to it.
    context.load_verify_file(_certificate.string());
    context.set_verify_mode(ssl::verify_peer);
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), Server().Port());

    beast::ssl_stream<beast::tcp_stream> stream(io, context);
    // The layers come up from the bottom: TCP connects, TLS shakes hands over it, and only then is
    // HTTP spoken.
    beast::get_lowest_layer(stream).connect(endpoint);
    stream.handshake(ssl::stream_base::client);
    http::request<http::string_body> request{http::verb::post, "/v1/auth/anonymous", 11};
    request.set(http::field::host, "127.0.0.1");
    request.prepare_payload();
    http::write(stream, request);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(stream, buffer, response);
    ASSERT_EQ(response.result_int(), 200u);
    std::string token = Json::parse(response.body())["token"].get<std::string>();

    // The same order with one layer more: TCP on the lowest layer, TLS on the next one, then the
    // WebSocket upgrade. This is a second connection; only the token carries over from the
    // sign-in.
    beast::websocket::stream<beast::ssl_stream<beast::tcp_stream>> ws(io, context);
    beast::get_lowest_layer(ws).connect(endpoint);
    ws.next_layer().handshake(ssl::stream_base::client);
    ws.set_option(beast::websocket::stream_base::decorator([token](beast::websocket::request_type& upgrade) {
        upgrade.set(http::field::authorization, "Bearer " + token);
    }));
    ws.handshake("127.0.0.1", "/v1/listen");
    std::string listen = Json{{"op", "listen"}, {"id", 1}, {"path", "news/n1"}}.dump();
    ws.write(asio::buffer(listen));
    beast::flat_buffer frame;
    ws.read(frame);
    // Listening to a document that does not exist is answered with a snapshot at version 0, not an
    // error. Json keeps its keys in order and compares them in order, so the order is checked too.
    EXPECT_EQ(Json::parse(beast::buffers_to_string(frame.data())),
              Json({{"op", "snapshot"}, {"id", 1}, {"exists", false}, {"version", 0}}));

    // Http() speaks plain HTTP to the TLS port. Send turns a closed connection, an unreadable
    // answer or a timeout into the runtime_error expected here.
    EXPECT_THROW(Http().Send("GET", "/v1/health"), std::runtime_error) << "plain HTTP must not be answered";
}

// Runs on SQLite alone, so it needs no PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Stores, Tls, ::testing::Values("sqlite"), StoreKindName);

}  // namespace
}  // namespace Whitmoor::Tests
