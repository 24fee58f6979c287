#pragma once
// Finds an AI behaviour by its difficulty name ("Easy"), or by its full name
// ("Whitmoor.Scripts.Match.AI.Easy"). An unknown name throws WhitmoorException.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Scripts/Common/Random/IRandomSource.h"
#include "Scripts/Match/AI/IAI.h"

namespace Whitmoor::Scripts::Match::AI {

class AIRegistry {
public:
    // The namespace that prefixes a difficulty to make a behaviour's full name.
    static inline const std::string NamePrefix = "Whitmoor.Scripts.Match.AI.";

    // Decisions draw from fresh clock-seeded sources.
    static std::unique_ptr<IAI> Create(std::string_view name);
    // Decisions draw from random, which must outlive the behaviour.
    static std::unique_ptr<IAI> Create(std::string_view name, Scripts::Common::Random::IRandomSource& random);
    static bool Contains(std::string_view name);
    // The difficulty names, in registration order.
    static std::vector<std::string> GetDifficulties();
};

}  // namespace Whitmoor::Scripts::Match::AI
