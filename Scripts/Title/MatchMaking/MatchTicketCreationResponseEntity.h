#pragma once
// The reply of v1CreateTicket: the pool the backend put the caller's ticket in.

#include <string>
#include <tuple>

#include "Scripts/Common/FirebaseWrappers/DocumentKey.h"

namespace Whitmoor::Scripts::Title::MatchMaking {

struct MatchTicketCreationResponseEntity {
    std::string MatchTicketPoolId;

    static constexpr auto DocumentKeys() {
        return std::tuple{Scripts::Common::FirebaseWrappers::Key(
            "matchTicketPoolId", &MatchTicketCreationResponseEntity::MatchTicketPoolId)};
    }
};

}  // namespace Whitmoor::Scripts::Title::MatchMaking
