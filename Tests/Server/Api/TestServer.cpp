/*
 * Builds and removes what an API test runs on. TestBackend makes a randomly named folder, and a
 * schema on PostgreSQL, and describes them as a store URL; TestServer turns these into a config,
 * starts a server on it and connects an HTTP client to the port it got. The backend must outlive
 * its servers, since its destructor deletes their data. Servers with different instance names on
 * one backend have their own data folders but share the store and the storage folder.
 */
#include "Tests/Server/Api/TestServer.h"

#include <pqxx/pqxx>

#include <cstdlib>
#include <random>
#include <stdexcept>

namespace Whitmoor::Tests {

namespace fs = std::filesystem;

namespace {
std::string RandomHex() {
    std::random_device device;
    std::uniform_int_distribution<std::uint64_t> draw;
    char text[17];
    // Sixteen digits padded with zeros, plus the closing null, fill the 17 bytes: 255 gives
    // 00000000000000ff.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(draw(device)));
    return text;
}
}  // namespace

bool TestBackend::PostgresAvailable() {
    const char* base = std::getenv("WHITMOOR_TEST_POSTGRES");
    return base != nullptr && *base != '\0';
}

TestBackend::TestBackend(const std::string& kind) : _kind(kind) {
    _folder = fs::temp_directory_path() / ("whitmoor-api-test-" + RandomHex());
    fs::create_directories(_folder);
    if (_kind == "postgresql") {
        if (!PostgresAvailable()) {
            throw std::runtime_error("WHITMOOR_TEST_POSTGRES is not set");
        }
        _postgresBase = std::getenv("WHITMOOR_TEST_POSTGRES");
        _schema = "whitmoor_api_" + RandomHex();
        pqxx::connection connection(_postgresBase);
        // Without a transaction the statement takes effect at once and needs no commit.
        pqxx::nontransaction query(connection);
        query.exec("CREATE SCHEMA " + query.quote_name(_schema));
    }
}

TestBackend::~TestBackend() {
    if (!_schema.empty()) {
        try {
            pqxx::connection connection(_postgresBase);
            pqxx::nontransaction query(connection);
            query.exec("DROP SCHEMA " + query.quote_name(_schema) + " CASCADE");
        } catch (const std::exception&) {
            // A schema left in a throw-away cluster harms nothing.
        }
    }
    // With an error code remove_all reports failures there instead of throwing out of the
    // destructor.
    std::error_code ignored;
    fs::remove_all(_folder, ignored);
}

std::string TestBackend::StoreUrl() const {
    if (_kind == "postgresql") {
        // Each connection made with this string starts with the test's schema as its search path,
        // so unqualified table names land there. The base has to be in keyword=value form for the
        // option to be appended.
        return _postgresBase + " options='-c search_path=" + _schema + "'";
    }
    return "sqlite:" + (_folder / "whitmoor.db").string();
}

TestServer::TestServer(const TestBackend& backend,
                       const std::function<void(Server::Core::ServerConfig&)>& adjust,
                       const std::function<void(Server::Api::WhitmoorServer&)>& prepare,
                       const std::string& instanceName) {
    Server::Core::ServerConfig config;
    // Port 0 lets the system choose a free port; Start returns the real one.
    config.Port = 0;
    config.DataFolder = backend.Folder() / instanceName;
    config.StoreUrl = backend.StoreUrl();
    config.StorageFolder = backend.Folder() / "storage";
    config.IoThreads = 2;
    config.WorkerThreads = 8;
    if (adjust) {
        adjust(config);
    }
    // Comes after adjust, so defaults are worked out from the test's own settings.
    config.ResolveDefaults();
    _server = std::make_unique<Server::Api::WhitmoorServer>(config);
    if (prepare) {
        prepare(*_server);
    }
    _port = _server->Start();
    _http = std::make_unique<TestHttpClient>(_port);
}

TestServer::~TestServer() {
    // The client's kept-alive connection is closed before the server is told to stop.
    _http.reset();
    _server->Stop();
}

SignedInUser TestServer::SignIn() {
    auto response = _http->Send("POST", "/v1/auth/anonymous");
    if (response.Status != 200) {
        throw std::runtime_error("sign-in failed: " + response.Text);
    }
    return SignedInUser{response.Body["userId"].get<std::string>(),
                        response.Body["token"].get<std::string>()};
}

std::unique_ptr<TestListenClient> TestServer::Listener(const SignedInUser& user, int receiveBufferBytes) {
    return std::make_unique<TestListenClient>(_port, user.Token, receiveBufferBytes);
}

}  // namespace Whitmoor::Tests
