#pragma once
// Anonymous sign-in and bearer-token checks. Only a SHA-256 hash of each token is stored, so a
// copy of the database does not let anyone act as a player. Thread-safe.
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Server/Store/IDocumentStore.h"

namespace Whitmoor::Server::Core {

struct AnonymousUser {
    std::string UserId;  // 32 lower-case hex digits
    std::string Token;   // 64 lower-case hex digits; shown once, never stored
};

class AuthService {
public:
    explicit AuthService(Store::IDocumentStore& store);

    AnonymousUser SignInAnonymously();
    // The user id the token belongs to, or nullopt for an unknown or malformed token.
    std::optional<std::string> Authenticate(std::string_view token);
    // "Bearer T" -> T; nullopt when the header has another form.
    static std::optional<std::string_view> BearerToken(std::string_view authorizationHeader);

private:
    static constexpr std::size_t MaxCachedTokens = 100000;
    Store::IDocumentStore& _store;
    std::mutex _mutex;
    // Tokens are never revoked, so a verified hash can be remembered.
    std::unordered_map<std::string, std::string> _userByTokenHash;
};

}  // namespace Whitmoor::Server::Core
