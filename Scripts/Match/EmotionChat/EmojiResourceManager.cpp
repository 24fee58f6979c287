/*
 * Collects the picture names from the emoji folder under every sprite root, sorts them by number
 * and loads the sprites once, in the constructor. Lookups afterwards use two parallel lists, where
 * a name's index is also its sprite's index.
 */
#include "Scripts/Match/EmotionChat/EmojiResourceManager.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <set>
#include <system_error>
#include <tuple>

#include "Platform/Engine/Assets/SpriteLibrary.h"

namespace Whitmoor::Scripts::Match::EmotionChat {

namespace {

// Numbered pictures first by their number, anything else after them by name.
std::tuple<bool, long, std::string> OrderKey(const std::string& name) {
    // "emojis_2" gives (false, 2, name) and so sorts before "emojis_10" with (false, 10, name),
    // which plain text order would reverse. "emojis_2b" leaves a character unparsed and falls to
    // the (true, 0, name) group at the end.
    const std::string prefix = EmojiResourceManager::NamePrefix;
    if (name.size() > prefix.size() && name.starts_with(prefix)) {
        long number = 0;
        const char* begin = name.data() + prefix.size();
        const char* end = name.data() + name.size();
        const auto [stop, error] = std::from_chars(begin, end, number);
        if (error == std::errc() && stop == end) {
            return {false, number, name};
        }
    }
    return {true, 0, name};
}

}  // namespace

EmojiResourceManager::EmojiResourceManager(Platform::Engine::SpriteLibrary& sprites) {
    // A set, because the same stem may turn up under several roots or as both .png and .svg; it
    // must count as one stamp.
    std::set<std::string> found;
    for (const auto& root : sprites.Paths().Roots()) {
        // With the error code, a root that lacks the folder yields an empty iteration instead of
        // an exception.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(root / Folder, error)) {
            const auto extension = entry.path().extension();
            if (entry.is_regular_file(error) && (extension == ".png" || extension == ".svg")) {
                found.insert(entry.path().stem().string());
            }
        }
    }
    _names.assign(found.begin(), found.end());
    std::sort(_names.begin(), _names.end(),
              [](const std::string& a, const std::string& b) { return OrderKey(a) < OrderKey(b); });
    // Runs after the sort, so that both lists share one order.
    for (const auto& name : _names) {
        _sprites.push_back(sprites.Load(Folder, name));
    }
}

std::optional<Platform::Engine::Sprite> EmojiResourceManager::GetEmojiSprite(
    const std::string& emojiId) const {
    const auto found = std::find(_names.begin(), _names.end(), NamePrefix + emojiId);
    if (found == _names.end()) {
        return std::nullopt;
    }
    return _sprites[static_cast<std::size_t>(found - _names.begin())];
}

}  // namespace Whitmoor::Scripts::Match::EmotionChat
