#pragma once
// whitmoor-cli backend-check: drives a running server through the client SDK the game uses and
// prints what it saw: health, anonymous sign-in, a document write, a live listener (including a
// cut socket that must resume without a gap), a field update, a function call, the remote
// parameters and a push registration token. Secrets (the token, the push token) are never printed.

#include <chrono>
#include <iosfwd>
#include <string>

namespace Whitmoor::Apps::Cli {

struct BackendCheckOptions {
    std::string ServerUrl;  // empty: the backend settings (environment, config file, defaults)
    std::string TlsCaFile;  // an extra CA bundle for a self-signed https server
    std::string Document;   // empty: "devices/check-USERID", which the default rules let a player write
    std::string Function = "v1GetHome";
    std::string FunctionData = R"({"season":0})";
    std::chrono::milliseconds Timeout{10000};  // per step
    bool Verbose = false;                      // the SDK's own log lines too
};

// 0 when every step succeeded, 1 when one failed (the output says which), 2 for bad options.
int RunBackendCheck(const BackendCheckOptions& options, std::ostream& out, std::ostream& err);

}  // namespace Whitmoor::Apps::Cli
