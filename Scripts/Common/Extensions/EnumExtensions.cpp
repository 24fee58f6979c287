/*
 * Turns enumerators into text, with one overload per enumeration so that the argument's type picks
 * the switch. The switches have no default branch, which lets compilers that check enum switches
 * report an enumerator without a case. The line after each switch is reached only by a number that
 * has no enumerator, and gives its decimal digits instead of failing. Match types, phases,
 * identities and maps also have parsers that read these texts back, so the two sides have to
 * change together.
 */
#include "Scripts/Common/Extensions/EnumExtensions.h"

namespace Whitmoor::Scripts::Common::Extensions {

using Title::Common::Rules;

std::string GetDescription(Constants::MatchType value) {
    switch (value) {
        case Constants::MatchType::Rank:
            return "Rank";
        case Constants::MatchType::Room:
            return "Room";
        case Constants::MatchType::Solo:
            return "Solo";
        case Constants::MatchType::Tutorial:
            return "Tutorial";
        case Constants::MatchType::Replay:
            return "Replay";
    }
    // A value of 7 gives "7", which GetMatchType later rejects with an exception, so a bad number
    // shows up on reading and not here.
    return std::to_string(static_cast<int>(value));
}

// These texts have to equal the entries of MatchPhaseNames letter for letter, or GetMatchPhase
// throws on phases already stored.
std::string GetDescription(Constants::MatchPhase value) {
    switch (value) {
        case Constants::MatchPhase::Midday:
            return "Midday";
        case Constants::MatchPhase::Night:
            return "Night";
        case Constants::MatchPhase::ProvisionalVote:
            return "ProvisionalVote";
        case Constants::MatchPhase::FinalVote:
            return "FinalVote";
        case Constants::MatchPhase::Result:
            return "Result";
    }
    return std::to_string(static_cast<int>(value));
}

std::string GetDescription(Constants::IdentityType value) {
    switch (value) {
        case Constants::IdentityType::Detective:
            return "Detective";
        case Constants::IdentityType::Jack:
            return "Jack";
        case Constants::IdentityType::Maniacs:
            return "Maniacs";
    }
    return std::to_string(static_cast<int>(value));
}

// Detective and Jack read the same as for IdentityType, so the text alone does not tell which
// enumeration it came from.
std::string GetDescription(Constants::SideType value) {
    switch (value) {
        case Constants::SideType::Detective:
            return "Detective";
        case Constants::SideType::Jack:
            return "Jack";
    }
    return std::to_string(static_cast<int>(value));
}

// Lower case here, unlike the other overloads: IOS gives "ios".
std::string GetDescription(Constants::Platform value) {
    switch (value) {
        case Constants::Platform::IOS:
            return "ios";
        case Constants::Platform::Android:
            return "android";
    }
    return std::to_string(static_cast<int>(value));
}

// Leaves out the "Map" prefix, which GetMapType puts back: Map6C is written as "6C" and read as
// Map6C again.
std::string GetDescription(Rules::MapType value) {
    switch (value) {
        case Rules::MapType::Map4A:
            return "4A";
        case Rules::MapType::Map5A:
            return "5A";
        case Rules::MapType::Map6A:
            return "6A";
        case Rules::MapType::Map6B:
            return "6B";
        case Rules::MapType::Map6C:
            return "6C";
        case Rules::MapType::Map6D:
            return "6D";
        case Rules::MapType::Map6E:
            return "6E";
        case Rules::MapType::Map6F:
            return "6F";
    }
    return std::to_string(static_cast<int>(value));
}

std::string GetDescription(Rules::NumPlayersType value) {
    switch (value) {
        case Rules::NumPlayersType::Players4:
            return "Players4";
        case Rules::NumPlayersType::Players5:
            return "Players5";
        case Rules::NumPlayersType::Players6:
            return "Players6";
    }
    return std::to_string(static_cast<int>(value));
}

}  // namespace Whitmoor::Scripts::Common::Extensions
