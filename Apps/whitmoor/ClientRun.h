#pragma once
// The client's whole run after its command line: the backend when the mode needs one, the window
// (or the headless surface), the scene asked for, the frame loop, and the result line. Main thread.

#include <iosfwd>
#include <string>

#include "Apps/whitmoor/ClientOptions.h"

namespace Whitmoor::Scripts::Match::Entities {
class MatchEntity;
}  // namespace Whitmoor::Scripts::Match::Entities

namespace Whitmoor::Apps::Client {

// 0 when the run ended as asked; 1 with the message on `err` when it could not.
int RunClient(const ClientOptions& options, std::ostream& out, std::ostream& err);

// "result: winner Detective, most voted NAME" (or "most voted none").
std::string ResultLine(const Scripts::Match::Entities::MatchEntity& match);

}  // namespace Whitmoor::Apps::Client
