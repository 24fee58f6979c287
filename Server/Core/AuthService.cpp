/*
 * Creates anonymous users and maps bearer tokens back to user ids. Sign-in writes a user document
 * and a token document named by the token's hash, and Authenticate hashes the token it is given
 * and looks up that same name, first in a memory cache and then in the store. The mutex guards
 * only the cache; store calls are made without it.
 */
#include "Server/Core/AuthService.h"

#include "Server/Core/Hashing.h"
#include "Server/Core/ReservedCollections.h"
#include "Server/Core/SecureRandom.h"

namespace Whitmoor::Server::Core {

using Store::Json;
using Store::WriteOp;

AuthService::AuthService(Store::IDocumentStore& store) : _store(store) {}

AnonymousUser AuthService::SignInAnonymously() {
    AnonymousUser user{SecureRandom::Hex(16), SecureRandom::Hex(32)};
    std::string hash = Hashing::Sha256Hex(user.Token);
    Json stamp = {{"$serverTimestamp", true}};
    WriteOp userOp{WriteOp::Kind::Create, std::string(ReservedCollections::Users) + "/" + user.UserId,
                   Json{{"createdAt", stamp}}, std::nullopt};
    WriteOp tokenOp{WriteOp::Kind::Create, std::string(ReservedCollections::Tokens) + "/" + hash,
                    Json{{"userId", user.UserId}, {"createdAt", stamp}}, std::nullopt};
    // Both documents go in one commit, and the cache is filled only afterwards, so a commit that
    // throws leaves no cached login behind.
    _store.Commit({userOp, tokenOp});
    std::lock_guard lock(_mutex);
    // A full cache is simply not added to here; Authenticate reads the token from the store when
    // it is first used.
    if (_userByTokenHash.size() < MaxCachedTokens) {
        _userByTokenHash.emplace(hash, user.UserId);
    }
    return user;
}

std::optional<std::string> AuthService::Authenticate(std::string_view token) {
    // Sign-in makes tokens of 32 bytes, thus 64 hex digits. Other lengths, and upper-case digits
    // below, are refused before any hashing or store read.
    if (token.size() != 64) {
        return std::nullopt;
    }
    for (char c : token) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return std::nullopt;
        }
    }
    std::string hash = Hashing::Sha256Hex(token);
    {
        std::lock_guard lock(_mutex);
        auto it = _userByTokenHash.find(hash);
        if (it != _userByTokenHash.end()) {
            return it->second;
        }
    }
    auto doc = _store.Get(std::string(ReservedCollections::Tokens) + "/" + hash);
    if (!doc.Exists || !doc.Data.contains("userId") || !doc.Data["userId"].is_string()) {
        return std::nullopt;
    }
    std::string userId = doc.Data["userId"].get<std::string>();
    std::lock_guard lock(_mutex);
    // At 100000 entries the whole cache is dropped. Nobody is signed out, since the next request
    // with each token reads the store again.
    if (_userByTokenHash.size() >= MaxCachedTokens) {
        _userByTokenHash.clear();
    }
    _userByTokenHash.emplace(hash, userId);
    return userId;
}

// The result is a view into header and must not outlive it. "Bearer abc" gives "abc", while
// "Bearer " with nothing after it gives nullopt.
std::optional<std::string_view> AuthService::BearerToken(std::string_view header) {
    constexpr std::string_view prefix = "Bearer ";
    if (header.size() <= prefix.size() || header.substr(0, prefix.size()) != prefix) {
        return std::nullopt;
    }
    return header.substr(prefix.size());
}

}  // namespace Whitmoor::Server::Core
