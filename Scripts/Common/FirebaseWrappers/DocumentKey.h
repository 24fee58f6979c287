#pragma once
// How a record declares the document keys of its fields: a static DocumentKeys() returning a
// tuple of Key("matchId", &Record::MatchId), ... Conversion goes by those keys only.
//
//     struct MatchTicketEntity {
//         std::string MatchId;
//         static constexpr auto DocumentKeys() { return std::tuple{Key("matchId",
//         &MatchTicketEntity::MatchId)}; }
//     };

#include <string_view>

namespace Whitmoor::Scripts::Common::FirebaseWrappers {

template <class Record, class Value>
struct DocumentKey {
    std::string_view Name;
    Value Record::*Member;
};

template <class Record, class Value>
constexpr DocumentKey<Record, Value> Key(std::string_view name, Value Record::*member) {
    return DocumentKey<Record, Value>{name, member};
}

// Documents match keys exactly; function replies and remote parameters without regard to case.
enum class KeyMatch { Exact, IgnoreCase };

}  // namespace Whitmoor::Scripts::Common::FirebaseWrappers
