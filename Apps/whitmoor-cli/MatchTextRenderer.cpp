/*
 * Builds the text a terminal shows for a match: the board grid, the seat legend, the status line,
 * a sentence for a move and the final result. The methods only read the record they are given and
 * return a string, so the one piece of state is the colour flag set at construction. Colour goes
 * through Paint, which returns its text unchanged when the flag is off. Players are looked up by
 * id in match.Players, and their Order gives both the seat number and the seat colour.
 */
#include "Apps/whitmoor-cli/MatchTextRenderer.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include <fmt/format.h>

#include "Scripts/Common/Constants.h"
#include "Scripts/Common/Extensions/EnumExtensions.h"

namespace Whitmoor::Apps::Cli {
namespace {

using Scripts::Common::Constants;
using Scripts::Common::Extensions::GetDescription;
using Scripts::Match::Entities::MatchEntity;
using Scripts::Match::Simulation::SimulationMove;

// Ends each painted run. The codes below are bare parameters; Paint puts them between the escape
// prefix and the closing m.
constexpr const char* Reset = "\x1b[0m";
constexpr const char* Bold = "1";
constexpr const char* Dim = "2";
constexpr const char* CrimeColour = "1;97;41";
// Bright cyan, yellow, green, magenta, blue, white: red stays for crimes.
constexpr std::array<const char*, 6> SeatColours{"1;96", "1;93", "1;92", "1;95", "1;94", "1;97"};

// Clamping keeps the index inside the table: orders 0 to 5 get their own colour, and an order of 7
// falls back to index 5, white.
const char* SeatColour(int order) {
    return SeatColours[static_cast<std::size_t>(
        std::clamp(order, 0, static_cast<int>(SeatColours.size()) - 1))];
}

// Gives -1 for an id that is not in the match; SeatBadge and SeatName test for it before they ask
// for a colour.
int SeatOrder(const MatchEntity& match, const std::string& playerId) {
    const auto it = match.Players.find(playerId);
    return it == match.Players.end() ? -1 : it->second.Order;
}

std::string Position(const Scripts::Match::Entities::PositionEntity& position) {
    return fmt::format("({0}, {1})", position.X, position.Z);
}

}  // namespace

// The reset clears every attribute, so painted text inside other painted text would end the outer
// colour early. That is why RenderBoard paints the brackets and the badge one by one.
std::string MatchTextRenderer::Paint(const std::string& text, const char* code) const {
    if (!_useColour) {
        return text;
    }
    return fmt::format("\x1b[{0}m{1}{2}", code, text, Reset);
}

std::string MatchTextRenderer::SeatBadge(const MatchEntity& match, const std::string& playerId) const {
    const int order = SeatOrder(match, playerId);
    return order < 0 ? std::string("?") : Paint(std::to_string(order + 1), SeatColour(order));
}

// An id without a player in the match is shown as it is, uncoloured.
std::string MatchTextRenderer::SeatName(const MatchEntity& match, const std::string& playerId) const {
    const auto it = match.Players.find(playerId);
    const std::string name = it == match.Players.end() ? playerId : it->second.PlayerName;
    const int order = SeatOrder(match, playerId);
    return order < 0 ? name : Paint(name, SeatColour(order));
}

// Each cell is a space and three characters, which is also the width of an x label. The extents
// start at 0, so a record without tiles still gives row 0 and column 0, and tiles at negative
// coordinates are not drawn.
std::string MatchTextRenderer::RenderBoard(const MatchEntity& match) const {
    int maxX = 0;
    int maxZ = 0;
    for (const auto& tile : match.Tiles) {
        maxX = std::max(maxX, tile.Position.X);
        maxZ = std::max(maxZ, tile.Position.Z);
    }
    std::string text;
    for (int z = maxZ; z >= 0; --z) {
        text += fmt::format("  {0} ", z);
        for (int x = 0; x <= maxX; ++x) {
            const auto tile = std::find_if(match.Tiles.begin(), match.Tiles.end(), [&](const auto& t) {
                return t.Position.X == x && t.Position.Z == z;
            });
            // A gap in the grid is padded to the cell width, or the cells to its right would slide
            // left.
            if (tile == match.Tiles.end()) {
                text += "    ";
                continue;
            }
            const auto token = std::find_if(match.Tokens.begin(), match.Tokens.end(), [&](const auto& entry) {
                return entry.second.Position == tile->Position;
            });
            // Crime is tested first, so a token standing on a crime tile is hidden behind the [X].
            if (tile->IsCrime) {
                text += fmt::format(" {0}", Paint("[X]", CrimeColour));
            } else if (token != match.Tokens.end()) {
                text += fmt::format(" {0}{1}{2}", Paint("[", Dim), SeatBadge(match, token->first),
                                    Paint("]", Dim));
            } else {
                text += fmt::format(" {0}", Paint("[ ]", Dim));
            }
        }
        // Drops the padding of gaps at the right edge. The row label stops the search, so earlier
        // rows are not touched.
        text.erase(text.find_last_not_of(' ') + 1);
        text += "\n";
    }
    text += "    ";
    for (int x = 0; x <= maxX; ++x) {
        text += fmt::format("  {0} ", x);
    }
    text.erase(text.find_last_not_of(' ') + 1);
    text += "\n";

    // Tokens not yet placed stand off the board.
    std::string waiting;
    for (const auto& [id, token] : match.Tokens) {
        const bool onBoard = std::any_of(match.Tiles.begin(), match.Tiles.end(),
                                         [&](const auto& tile) { return tile.Position == token.Position; });
        if (!onBoard) {
            waiting += fmt::format(" {0}", SeatBadge(match, id));
        }
    }
    if (!waiting.empty()) {
        text += fmt::format("  not yet placed:{0}\n", waiting);
    }
    return text;
}

std::string MatchTextRenderer::RenderLegend(const MatchEntity& match, bool revealIdentities) const {
    std::vector<const Scripts::Match::Entities::MatchPlayerEntity*> seats;
    for (const auto& [id, player] : match.Players) {
        seats.push_back(&player);
    }
    // The order of the Players container need not be the seat order, so pointers into it are
    // sorted by Order.
    std::sort(seats.begin(), seats.end(), [](const auto* a, const auto* b) { return a->Order < b->Order; });
    std::string text;
    for (const auto* seat : seats) {
        text += fmt::format("  {0} {1}", SeatBadge(match, seat->PlayerId), SeatName(match, seat->PlayerId));
        if (revealIdentities) {
            // Any identity other than Detective counts here, so the Maniac is painted red as well
            // as Jack.
            const bool jackSide = seat->Identity != GetDescription(Constants::IdentityType::Detective);
            text += fmt::format(" - {0}", jackSide ? Paint(seat->Identity, "1;91") : seat->Identity);
        }
        text += "\n";
    }
    return text;
}

std::string MatchTextRenderer::RenderStatus(const MatchEntity& match) const {
    std::string text = Paint(fmt::format("Day {0} · {1}", match.Day, match.Phase), Bold);
    // Only these two phases name the player on turn; phases not handled here show just the day and
    // the phase.
    if (match.Phase == GetDescription(Constants::MatchPhase::Midday) ||
        match.Phase == GetDescription(Constants::MatchPhase::ProvisionalVote)) {
        text += fmt::format(" · turn of {0} {1}", SeatBadge(match, match.TurnPlayerId),
                            SeatName(match, match.TurnPlayerId));
    } else if (match.Phase == GetDescription(Constants::MatchPhase::Night)) {
        text += " · Jack decides";
    }
    return text;
}

std::string MatchTextRenderer::DescribeMove(const MatchEntity& after, const SimulationMove& move) const {
    const std::string who = SeatName(after, move.PlayerId);
    // A night's move has already advanced the day.
    const int night = after.Day - 1;
    switch (move.MoveKind) {
        case SimulationMove::Kind::Place:
            return fmt::format("{0} places their token on {1}", who, Position(move.Position));
        case SimulationMove::Kind::Crime:
            // The night lines leave out who, since that name would point to Jack. With after.Day
            // at 3 the line reads Night 2.
            return Paint(
                fmt::format("Night {0}: a crime is committed at {1}", night, Position(move.Position)),
                "1;91");
        case SimulationMove::Kind::Skip:
            return fmt::format("Night {0}: no crime, Jack chose to wait", night);
        case SimulationMove::Kind::ForceSkip:
            return fmt::format("Night {0}: no crime, Jack had no free tile next to his token", night);
        case SimulationMove::Kind::ProvisionalVote:
            return fmt::format("{0} suspects {1}", who, SeatName(after, move.VotedId));
        case SimulationMove::Kind::FinalVote:
            return fmt::format("{0} accuses {1}", who, SeatName(after, move.VotedId));
    }
    return {};
}

// Any Winner other than Detective, even an empty one, is reported as a win for Jack, so callers
// must rule out a match without a result first.
std::string MatchTextRenderer::RenderResult(const MatchEntity& match) const {
    std::string jack;
    for (const auto& [id, player] : match.Players) {
        if (player.Identity == GetDescription(Constants::IdentityType::Jack)) {
            jack = id;
        }
    }
    const std::string accused = match.MostVotedPlayer ? match.MostVotedPlayer->PlayerId : std::string();
    if (match.Winner == GetDescription(Constants::SideType::Detective)) {
        return fmt::format("{0}{1} was Jack.", Paint("The detectives win: ", "1;92"), SeatName(match, jack));
    }
    const auto seat = match.Players.find(accused);
    const bool maniac = seat != match.Players.end() &&
                        seat->second.Identity == GetDescription(Constants::IdentityType::Maniacs);
    return fmt::format("{0}{1} was {2}; {3} was Jack.", Paint("Jack wins: ", "1;91"),
                       SeatName(match, accused), maniac ? "the Maniac" : "a detective",
                       SeatName(match, jack));
}

}  // namespace Whitmoor::Apps::Cli
