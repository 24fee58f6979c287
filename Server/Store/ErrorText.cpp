/*
 * Keeps the first 200 bytes of a text, with control bytes turned into '?', and adds "..." when it
 * cut something.
 */
#include "Server/Store/ErrorText.h"

namespace Whitmoor::Server::Store {

std::string PrintableForError(std::string_view text) {
    constexpr std::size_t MaxLength = 200;
    std::string out;
    for (const char c : text.substr(0, MaxLength)) {
        // Without the cast, bytes from 0x80 up could be negative and count as control characters.
        out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    }
    return text.size() > MaxLength ? out + "..." : out;
}

}  // namespace Whitmoor::Server::Store
