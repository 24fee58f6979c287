#pragma once
// The stamp pictures of the packaged folder "Sprites/Match/emojis", named "emojis_" + the stamp
// number: stamp n is the n-th picture in folder order, which counts by that number (emojis_2
// before emojis_10). Main thread only (the sprite library is).
#include <optional>
#include <string>
#include <vector>

#include "Platform/Engine/Render/Sprite.h"

namespace Whitmoor::Platform::Engine {
class SpriteLibrary;
}  // namespace Whitmoor::Platform::Engine

namespace Whitmoor::Scripts::Match::EmotionChat {

class EmojiResourceManager {
public:
    static constexpr const char* Folder = "Sprites/Match/emojis";
    static constexpr const char* NamePrefix = "emojis_";

    // sprites must outlive the manager.
    explicit EmojiResourceManager(Platform::Engine::SpriteLibrary& sprites);

    // The picture "emojis_" + emojiId, or nothing when the folder has none of that name.
    std::optional<Platform::Engine::Sprite> GetEmojiSprite(const std::string& emojiId) const;
    // Every picture of the folder, in folder order.
    const std::vector<Platform::Engine::Sprite>& GetAllEmojiSprites() const { return _sprites; }
    // Their names without extension, in the same order.
    const std::vector<std::string>& Names() const { return _names; }

private:
    std::vector<std::string> _names;
    std::vector<Platform::Engine::Sprite> _sprites;
};

}  // namespace Whitmoor::Scripts::Match::EmotionChat
