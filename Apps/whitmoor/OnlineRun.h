#pragma once
// The client's online runs: a rank search (--rank) or a room (--room create|NUMBER) on the server
// given with --server, then the match it leads to, to its result line. Main thread.

#include <iosfwd>

#include "Apps/whitmoor/ClientOptions.h"

namespace Whitmoor::Apps::Client {

// Whether the options ask for an online run.
bool IsOnlineRun(const ClientOptions& options);

// 0 when the match reached its result; 1 with the message on `err` when it could not (a bad
// request, no such room, the server refusing or gone, nobody to play with in time).
int RunOnline(const ClientOptions& options, std::ostream& out, std::ostream& err);

}  // namespace Whitmoor::Apps::Client
