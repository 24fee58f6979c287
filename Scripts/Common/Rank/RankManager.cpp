/*
 * Turns a rank id into its name and picture without keeping any state. Both lookups go through
 * IndexOf, which accepts only the exact decimal text of a table position. The name is the entry at
 * that position and the picture name is the ladder's prefix plus the position.
 */
#include "Scripts/Common/Rank/RankManager.h"

#include <array>

#include "Platform/Engine/Assets/SpriteLibrary.h"
#include "Scripts/Common/WhitmoorException.h"

namespace Whitmoor::Scripts::Common::Rank {

namespace {

// The position is the id, so "11" is GOLD 1, and inserting a name midway would rename each later
// rank. A list shorter than NumRanks still compiles and leaves null pointers at its end.
constexpr std::array<const char*, RankManager::NumRanks> Names{
    "ROOKIE",   "BRONZE 5", "BRONZE 4", "BRONZE 3", "BRONZE 2",   "BRONZE 1",   "SILVER 3",   "SILVER 2",
    "SILVER 1", "GOLD 3",   "GOLD 2",   "GOLD 1",   "PLATINUM 3", "PLATINUM 2", "PLATINUM 1", "LEGEND"};

// The table's position of an id; ids are text, so "05" or " 5" are not ids.
int IndexOf(std::string_view rankId) {
    for (int i = 0; i < RankManager::NumRanks; ++i) {
        if (rankId == std::to_string(i)) {
            return i;
        }
    }
    throw WhitmoorException("Invalid Rank ID: " + std::string(rankId));
}

const char* Prefix(Constants::SideType type) {
    return type == Constants::SideType::Jack ? "ranks-jack_" : "ranks-detective_";
}

}  // namespace

std::string RankManager::GetRankName(std::string_view rankId) {
    return Names[static_cast<std::size_t>(IndexOf(rankId))];
}

std::string RankManager::GetPictureName(std::string_view rankId, Constants::SideType type) {
    return Prefix(type) + std::to_string(IndexOf(rankId));
}

RankEntity RankManager::GetRankEntity(std::string_view rankId, Constants::SideType type,
                                      Platform::Engine::SpriteLibrary* sprites) {
    RankEntity entity;
    // Checks the id as well, so a bad one throws even when there is no picture library.
    entity.Name = GetRankName(rankId);
    entity.Id = std::string(rankId);
    entity.Type = type;
    if (sprites != nullptr) {
        // The library loads each picture once and keeps it for the next lookups.
        entity.Sprite = sprites->Load(PictureFolder, GetPictureName(rankId, type));
    }
    return entity;
}

}  // namespace Whitmoor::Scripts::Common::Rank
