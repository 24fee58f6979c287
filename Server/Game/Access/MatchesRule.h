#pragma once
// "matches"/{match id}: read and listened to by the match's participants only. A whole-document
// write comes from the turn player, or from the master client while the turn player is
// disconnected, on a live match, and must be exactly one legal rule operation applied to the
// stored match. The field updates clients make: "players.ID.isJoined" true by ID; "finalVotes.ID"
// by ID during the final vote, for another participant; "isInvalid" and "isEnded" true by a
// participant before the match starts. Everything else, result and rank fields included, is the
// server's alone. Thread-safe.
#include "Server/Access/ICollectionRule.h"
#include "Server/Store/IDocumentStore.h"

namespace Whitmoor::Server::Game {

class MatchesRule : public Server::Access::ICollectionRule {
public:
    // The store is read for the client statuses (who is master, who is disconnected).
    explicit MatchesRule(Store::IDocumentStore& store) : _store(store) {}

    Server::Access::AccessDecision CanRead(const Server::Access::ReadRequest& request) const override;
    Server::Access::AccessDecision CanWrite(const Server::Access::WriteRequest& request) const override;

private:
    Server::Access::AccessDecision CanSetWhole(const Server::Access::WriteRequest& request) const;
    Server::Access::AccessDecision CanUpdateFields(const Server::Access::WriteRequest& request) const;
    Store::IDocumentStore& _store;
};

}  // namespace Whitmoor::Server::Game
