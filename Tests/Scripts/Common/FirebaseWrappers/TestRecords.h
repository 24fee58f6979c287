#pragma once
// Small records declared the way feature records declare their document keys.

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "Scripts/Common/FirebaseWrappers/DocumentConverter.h"
#include "Scripts/Common/OrderedMap.h"

namespace Whitmoor::Tests {

using Scripts::Common::FirebaseWrappers::Json;
using Scripts::Common::FirebaseWrappers::Key;

struct SeatRecord {
    std::string Name;
    int Order = -1;
    bool IsJoined = false;

    static constexpr auto DocumentKeys() {
        return std::tuple{Key("name", &SeatRecord::Name), Key("order", &SeatRecord::Order),
                          Key("isJoined", &SeatRecord::IsJoined)};
    }
    friend bool operator==(const SeatRecord&, const SeatRecord&) = default;
};

struct RoomRecord {
    std::string RoomId;
    int Season = 7;  // a default that shows when a key is missing
    Scripts::Common::OrderedMap<std::string, SeatRecord> Players;
    std::vector<std::string> Messages;
    std::optional<int> TimeLimit;
    Json CreatedAt;  // untyped, as timestamps are

    static constexpr auto DocumentKeys() {
        return std::tuple{Key("roomId", &RoomRecord::RoomId),       Key("season", &RoomRecord::Season),
                          Key("players", &RoomRecord::Players),     Key("messages", &RoomRecord::Messages),
                          Key("timeLimit", &RoomRecord::TimeLimit), Key("createdAt", &RoomRecord::CreatedAt)};
    }
    friend bool operator==(const RoomRecord&, const RoomRecord&) = default;
};

// A function reply, declared with the field names: replies match without regard to case.
struct TicketReply {
    std::string MatchTicketPoolId;
    int NumPlayers = 0;

    static constexpr auto DocumentKeys() {
        return std::tuple{Key("MatchTicketPoolId", &TicketReply::MatchTicketPoolId),
                          Key("NumPlayers", &TicketReply::NumPlayers)};
    }
};

struct MaintenanceParameter {
    bool IsUnderMaintenance = true;
    long long Until = -1;

    static constexpr auto DocumentKeys() {
        return std::tuple{Key("IsUnderMaintenance", &MaintenanceParameter::IsUnderMaintenance),
                          Key("Until", &MaintenanceParameter::Until)};
    }
};

}  // namespace Whitmoor::Tests
