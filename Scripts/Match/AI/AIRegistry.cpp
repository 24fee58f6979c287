/*
 * Turns a difficulty name into a new behaviour object through one constant table. Both Create
 * overloads go through the file-local Make and differ only in passing a null or a real random
 * source. Find is the single lookup behind creation and Contains, so the two agree on which names
 * exist, and GetDifficulties lists the same table.
 */
#include "Scripts/Match/AI/AIRegistry.h"

#include <array>

#include <fmt/format.h>

#include "Scripts/Common/WhitmoorException.h"
#include "Scripts/Match/AI/Easy.h"

namespace Whitmoor::Scripts::Match::AI {
namespace {

using Scripts::Common::Random::IRandomSource;

struct Entry {
    std::string_view Difficulty;
    // random may be null: the behaviour then seeds each decision from the clock.
    std::unique_ptr<IAI> (*Make)(IRandomSource* random);
};

constexpr std::array<Entry, 1> Entries{{
    {"Easy",
     [](IRandomSource* random) -> std::unique_ptr<IAI> {
         return random != nullptr ? std::make_unique<Easy>(*random) : std::make_unique<Easy>();
     }},
}};

const Entry* Find(std::string_view name) {
    // The prefix is optional and stripped once, so "Whitmoor.Scripts.Match.AI.Easy" becomes
    // "Easy". A name shorter than the prefix is left whole, since substr clamps its length. The
    // comparison below is exact, so "easy" finds nothing.
    if (name.substr(0, AIRegistry::NamePrefix.size()) == AIRegistry::NamePrefix) {
        name.remove_prefix(AIRegistry::NamePrefix.size());
    }
    for (const Entry& entry : Entries) {
        if (entry.Difficulty == name) {
            return &entry;
        }
    }
    return nullptr;
}

std::unique_ptr<IAI> Make(std::string_view name, IRandomSource* random) {
    const Entry* entry = Find(name);
    if (entry == nullptr) {
        throw Scripts::Common::WhitmoorException(fmt::format("Unknown AI difficulty: {0}", name));
    }
    return entry->Make(random);
}

}  // namespace

std::unique_ptr<IAI> AIRegistry::Create(std::string_view name) {
    return Make(name, nullptr);
}

std::unique_ptr<IAI> AIRegistry::Create(std::string_view name, IRandomSource& random) {
    return Make(name, &random);
}

bool AIRegistry::Contains(std::string_view name) {
    return Find(name) != nullptr;
}

std::vector<std::string> AIRegistry::GetDifficulties() {
    std::vector<std::string> names;
    for (const Entry& entry : Entries) {
        names.emplace_back(entry.Difficulty);
    }
    return names;
}

}  // namespace Whitmoor::Scripts::Match::AI
