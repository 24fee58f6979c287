/*
 * Runs the client against a TLS test server, once trusting its certificate and once not. The first
 * test covers both HTTPS requests and the listener's secure socket; the second shows that the
 * connection is refused without the CA file.
 */
#include <gtest/gtest.h>

#include "Platform/Backend/BackendClient.h"
#include "Platform/Backend/ListenerConnection.h"
#include "Platform/Backend/MemoryCredentialStore.h"
#include "Tests/Platform/Backend/AwaitCompletion.h"
#include "Tests/Platform/Backend/BackendTestServer.h"
#include "Tests/Platform/Backend/TestWaiter.h"

namespace Whitmoor::Platform::Backend {
namespace {

using Tests::Await;

TEST(TlsTest, HttpsAndWssReachAServerWhoseCertificateTheSettingsTrust) {
    Tests::BackendTestServer server(Tests::BackendTestServer::Options{true});
    BackendClient client(server.Settings(), std::make_shared<MemoryCredentialStore>());
    ASSERT_TRUE(client.Server().Tls());
    Await<BackendUserPtr>([&](auto done) { client.SignInAnonymously(done); }).Value();
    // Written before listening starts, so the first snapshot already shows the document, at
    // version 1.
    Await<WriteAck>([&](auto done) { client.SetDocument("sdkTests/secure", Json{{"v", 1}}, done); }).Value();

    Tests::TestWaiter waiter;
    std::mutex mutex;
    std::vector<std::int64_t> versions;
    ListenCallbacks callbacks;
    callbacks.Snapshot = [&](const DocumentSnapshot& snapshot) {
        std::lock_guard lock(mutex);
        versions.push_back(snapshot.Version);
        waiter.Notify();
    };
    client.Listener().Listen("sdkTests/secure", callbacks);
    ASSERT_TRUE(waiter.WaitUntil([&] {
        std::lock_guard lock(mutex);
        return versions.size() == 1;
    }));
    EXPECT_EQ(versions[0], 1);
}

TEST(TlsTest, AnUntrustedCertificateIsRefused) {
    Tests::BackendTestServer server(Tests::BackendTestServer::Options{true});
    auto settings = server.Settings();
    // Takes away only the CA file; the address and the rest stay the same, so trust is the one
    // difference from the test above.
    settings.TlsCaFile.clear();
    BackendClient client(settings, std::make_shared<MemoryCredentialStore>());
    auto refused = Await<BackendUserPtr>([&](auto done) { client.SignInAnonymously(done); });
    // The handshake fails before any request is answered, so this is not an error reported by the
    // service. Looking for the word certificate rules out other failures, such as a refused
    // connection.
    EXPECT_FALSE(refused.Failure().IsServiceError());
    EXPECT_NE(std::string(refused.Failure().what()).find("certificate"), std::string::npos)
        << refused.Failure().what();
}

}  // namespace
}  // namespace Whitmoor::Platform::Backend
