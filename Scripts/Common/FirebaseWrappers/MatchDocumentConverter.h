#pragma once
// The match record and its player entries convert through their own document form (lower camel
// case keys, enumerations as strings), with pending server timestamps read as nothing.

#include "Scripts/Common/FirebaseWrappers/DocumentConverter.h"
#include "Scripts/Match/Entities/MatchEntityJson.h"

namespace Whitmoor::Scripts::Common::FirebaseWrappers {

template <>
struct DocumentConverter<Match::Entities::MatchEntity> {
    static Json ToJson(const Match::Entities::MatchEntity& match) {
        return Match::Entities::ToDocument(match);
    }
    static Match::Entities::MatchEntity FromJson(const Json& json, KeyMatch) {
        try {
            return Match::Entities::MatchFromDocument(WithoutPendingTimestamps(json));
        } catch (const Match::Entities::MatchJsonError& e) {
            throw ConversionError(e.what());
        }
    }
};

template <>
struct DocumentConverter<Match::Entities::MatchPlayerEntity> {
    static Json ToJson(const Match::Entities::MatchPlayerEntity& player) {
        return Match::Entities::ToDocument(player);
    }
    static Match::Entities::MatchPlayerEntity FromJson(const Json& json, KeyMatch) {
        try {
            return Match::Entities::PlayerFromDocument(WithoutPendingTimestamps(json));
        } catch (const Match::Entities::MatchJsonError& e) {
            throw ConversionError(e.what());
        }
    }
};

}  // namespace Whitmoor::Scripts::Common::FirebaseWrappers
