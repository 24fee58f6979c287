#include "Tests/Platform/Backend/BackendTestServer.h"

#include <random>
#include <stdexcept>

#include "Server/Core/ApiError.h"
#include "Tests/Platform/Backend/TestCertificate.h"
#include "Tests/Server/Access/OpenRule.h"

namespace Whitmoor::Tests {

namespace {

std::string RandomName() {
    std::random_device device;
    std::uniform_int_distribution<std::uint64_t> draw;
    return std::to_string(draw(device));
}

Server::Core::ErrorStatus StatusNamed(const std::string& name) {
    using Server::Core::ErrorStatus;
    for (auto status : {ErrorStatus::InvalidArgument, ErrorStatus::PermissionDenied, ErrorStatus::NotFound,
                        ErrorStatus::FailedPrecondition, ErrorStatus::ResourceExhausted,
                        ErrorStatus::Internal, ErrorStatus::Unavailable}) {
        if (Server::Core::StatusName(status) == name) {
            return status;
        }
    }
    return ErrorStatus::FailedPrecondition;
}

}  // namespace

BackendTestServer::BackendTestServer() : BackendTestServer(Options{}) {}

BackendTestServer::BackendTestServer(Options options) : _options(options) {
    _folder = std::filesystem::temp_directory_path() / ("whitmoor-sdk-test-" + RandomName());
    std::filesystem::create_directories(_folder);
    if (_options.Tls) {
        auto certificate = TestCertificate::Make("127.0.0.1");
        certificate.WriteTo(_folder / "server.crt", _folder / "server.key");
        _caFile = _folder / "server.crt";
    }
    Start();
}

BackendTestServer::~BackendTestServer() {
    Stop();
    std::error_code ignored;
    std::filesystem::remove_all(_folder, ignored);
}

void BackendTestServer::Start() {
    if (_server) {
        return;
    }
    Server::Core::ServerConfig config;
    config.Port = _port;
    config.DataFolder = _folder / "data";
    config.StoreUrl = "sqlite:" + (_folder / "whitmoor.db").string();
    config.StorageFolder = _folder / "storage";
    config.IoThreads = 2;
    config.WorkerThreads = 8;
    if (_options.Tls) {
        config.TlsCertificate = _folder / "server.crt";
        config.TlsPrivateKey = _folder / "server.key";
    }
    config.ResolveDefaults();
    _server = std::make_unique<Server::Api::WhitmoorServer>(config);
    auto open = std::make_shared<OpenRule>();
    for (const char* pattern : {"sdkTests", "sdkTests/*/items", "sdkMatches"}) {
        _server->Access().AddRule(pattern, open);
    }
    auto& functions = _server->Functions();
    functions.Register("echo", [this](const Server::Core::FunctionCall& call) {
        CountCall("echo");
        return Server::Core::Json{{"callerId", call.CallerId}, {"received", call.Data}};
    });
    functions.Register("count", [this](const Server::Core::FunctionCall&) {
        CountCall("count");
        return Server::Core::Json{{"calls", Calls("count")}};
    });
    functions.Register("fail", [this](const Server::Core::FunctionCall& call) -> Server::Core::Json {
        CountCall("fail");
        throw Server::Core::ApiError(StatusNamed(call.Data.value("status", "FAILED_PRECONDITION")),
                                     call.Data.value("message", "The test function failed"));
    });
    functions.Register("ticket", [this](const Server::Core::FunctionCall&) {
        CountCall("ticket");
        return Server::Core::Json{
            {"matchTicketPoolId", "pool-7"}, {"NUMPLAYERS", 6}, {"unknownMember", true}};
    });
    functions.Register("text", [this](const Server::Core::FunctionCall&) {
        CountCall("text");
        return Server::Core::Json("plain words, not JSON");
    });
    _port = _server->Start();
}

void BackendTestServer::Stop() {
    if (_server) {
        _server->Stop();
        _server.reset();
    }
}

std::string BackendTestServer::Url() const {
    return std::string(_options.Tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(_port);
}

Platform::Backend::BackendSettings BackendTestServer::Settings() const {
    Platform::Backend::BackendSettings settings;
    settings.ServerUrl = Url();
    settings.ProjectId = "whitmoor-test";
    settings.TlsCaFile = _caFile;
    settings.CrashLogFile = _folder / "crash-reports.jsonl";
    settings.RequestTimeout = std::chrono::milliseconds(10000);
    return settings;
}

int BackendTestServer::Calls(const std::string& name) const {
    std::lock_guard lock(_callsMutex);
    auto it = _calls.find(name);
    return it == _calls.end() ? 0 : it->second;
}

void BackendTestServer::CountCall(const std::string& name) {
    std::lock_guard lock(_callsMutex);
    ++_calls[name];
}

}  // namespace Whitmoor::Tests
