/*
 * Binds each of the game's collection paths to the rule object that judges requests for it.
 */
#include "Server/Game/Access/GameAccessRules.h"

#include <memory>

#include "Server/Game/Access/ClientStatusRule.h"
#include "Server/Game/Access/ConnectionStatusRule.h"
#include "Server/Game/Access/EmotionChatsRule.h"
#include "Server/Game/Access/MatchTicketsRule.h"
#include "Server/Game/Access/MatchesRule.h"

namespace Whitmoor::Server::Game {

void GameAccessRules::AddTo(Server::Access::AccessPolicy& policy, Store::IDocumentStore& store,
                            std::size_t maxEmotionMessages) {
    policy.AddRule("matches", std::make_shared<MatchesRule>(store));
    policy.AddRule("connectionStatus", std::make_shared<ConnectionStatusRule>());
    policy.AddRule("clientStatus", std::make_shared<ClientStatusRule>());
    // The limit is fixed when the rule is built and caps each player's own list, not the whole
    // document.
    policy.AddRule("emotionChats", std::make_shared<EmotionChatsRule>(maxEmotionMessages));
    // The pool segment is a '*', and the rule looks only at the ticket's own id, whatever the
    // pool.
    policy.AddRule("matchTicketPools/*/matchTickets", std::make_shared<MatchTicketsRule>());
}

}  // namespace Whitmoor::Server::Game
