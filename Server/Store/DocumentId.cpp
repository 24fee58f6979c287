/*
 * Draws random words and maps their bytes onto 62 characters until the id is full.
 */
#include "Server/Store/DocumentId.h"

#include <random>

namespace Whitmoor::Server::Store {

std::string DocumentId::New() {
    static constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Leaves out the literal's terminating NUL.
    constexpr unsigned AlphabetSize = sizeof Alphabet - 1;
    // Rejection sampling keeps every character equally likely.
    constexpr unsigned Bound = (256 / AlphabetSize) * AlphabetSize;
    thread_local std::random_device device;
    std::string id;
    id.reserve(Length);
    while (id.size() < Length) {
        unsigned bits = device();
        for (int i = 0; i < 4 && id.size() < Length; ++i, bits >>= 8) {
            // Bound is 4 * 62 = 248, so bytes 248 to 255 are dropped; they would favour the first
            // eight characters.
            if ((bits & 0xffu) < Bound) {
                id += Alphabet[(bits & 0xffu) % AlphabetSize];
            }
        }
    }
    return id;
}

}  // namespace Whitmoor::Server::Store
