#pragma once
// A small blocking client for the API tests: HTTP requests on one kept-alive connection, and a
// WebSocket listen connection. Every wait has a generous deadline so a broken server fails a
// test instead of hanging it.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace Whitmoor::Tests {

using Json = nlohmann::ordered_json;

struct TestResponse {
    int Status = 0;
    std::string Text;
    std::string ContentType;
    Json Body;  // parsed Text when it is JSON, else null

    std::string ErrorStatus() const {
        return Body.is_object() && Body.contains("error") ? Body["error"].value("status", "") : "";
    }
};

class TestHttpClient {
public:
    explicit TestHttpClient(std::uint16_t port);
    ~TestHttpClient();

    TestResponse Send(const std::string& method, const std::string& target, const std::string& body = "",
                      const std::string& token = "",
                      const std::vector<std::pair<std::string, std::string>>& headers = {});
    TestResponse SendJson(const std::string& method, const std::string& target, const Json& body,
                          const std::string& token = "");

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

class TestListenClient {
public:
    // Connects and upgrades; throws std::runtime_error when the server refuses (see RefusalStatus).
    // receiveBufferBytes > 0 shrinks the socket's receive buffer (for slow-reader tests).
    TestListenClient(std::uint16_t port, const std::string& token, int receiveBufferBytes = 0);
    ~TestListenClient();

    // The HTTP status with which the server refuses an upgrade with this token (200 when it accepts).
    static int RefusalStatus(std::uint16_t port, const std::string& token);

    void Send(const Json& message);
    // One text frame of exactly these bytes (for hostile tests: not JSON, or not UTF-8).
    void SendText(const std::string& text);
    void Listen(std::int64_t id, const std::string& path,
                std::optional<std::int64_t> sinceVersion = std::nullopt);
    // The next message, or nullopt when the connection closed or the deadline passed.
    std::optional<Json> Next(std::chrono::milliseconds deadline = std::chrono::seconds(20));
    // The next message with this op, skipping others (pongs, messages).
    std::optional<Json> NextOp(const std::string& op,
                               std::chrono::milliseconds deadline = std::chrono::seconds(20));
    bool Closed() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace Whitmoor::Tests
