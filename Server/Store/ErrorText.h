#pragma once
// Client-supplied text quoted in error messages: shortened and stripped of control characters,
// so a message stays one short line.
#include <string>
#include <string_view>

namespace Whitmoor::Server::Store {

std::string PrintableForError(std::string_view text);

}  // namespace Whitmoor::Server::Store
