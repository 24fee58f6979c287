#pragma once
// One day of a match: where each player placed their token, and that night's crime.
#include <optional>
#include <string>

#include "Scripts/Common/OrderedMap.h"
#include "Scripts/Match/Entities/TileEntity.h"
#include "Scripts/Match/Entities/TokenEntity.h"

namespace Whitmoor::Scripts::Match::Entities {

struct InvestigationHistoryEntity {
    int Day = 0;
    // Filled in turn order.
    Scripts::Common::OrderedMap<std::string, TokenEntity> Tokens;
    std::optional<TileEntity> CrimeTile;
    // Jack had no free tile that night; neither this nor a crime tile means a voluntary skip.
    bool IsForceSkipCrime = false;

    InvestigationHistoryEntity Clone() const { return *this; }
    friend bool operator==(const InvestigationHistoryEntity&, const InvestigationHistoryEntity&) = default;
};

}  // namespace Whitmoor::Scripts::Match::Entities
