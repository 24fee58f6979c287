#pragma once
// Draws a match record as text for the watch command: the board with tokens by seat and crime
// tiles, the seat legend and one line per move. ANSI colours only when asked for.
#include <string>

#include "Scripts/Match/Entities/MatchEntity.h"
#include "Scripts/Match/Simulation/MatchSimulator.h"

namespace Whitmoor::Apps::Cli {

class MatchTextRenderer {
public:
    explicit MatchTextRenderer(bool useColour) : _useColour(useColour) {}

    // Rows from the back (largest Z) to the front; seat numbers are Order + 1.
    std::string RenderBoard(const Scripts::Match::Entities::MatchEntity& match) const;
    // One line per seat in seat order; identities only when revealed.
    std::string RenderLegend(const Scripts::Match::Entities::MatchEntity& match, bool revealIdentities) const;
    // "Day 2 · Midday" and whose turn it is.
    std::string RenderStatus(const Scripts::Match::Entities::MatchEntity& match) const;
    // What a move did, without giving away who Jack is.
    std::string DescribeMove(const Scripts::Match::Entities::MatchEntity& after,
                             const Scripts::Match::Simulation::SimulationMove& move) const;
    // The accused, the winner and who Jack was.
    std::string RenderResult(const Scripts::Match::Entities::MatchEntity& match) const;

    // A seat's number, coloured by seat.
    std::string SeatBadge(const Scripts::Match::Entities::MatchEntity& match,
                          const std::string& playerId) const;
    std::string SeatName(const Scripts::Match::Entities::MatchEntity& match,
                         const std::string& playerId) const;

private:
    std::string Paint(const std::string& text, const char* code) const;

    bool _useColour;
};

}  // namespace Whitmoor::Apps::Cli
