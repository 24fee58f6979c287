#pragma once
// One player's stamp balloon beside their detective token: fades in with the stamp, stays
// Duration seconds and fades out. Above the token, unturned, for the two front rows; below it,
// turned half round, further back, so that it never leaves the screen at the top. Created hidden.
// Main thread only.
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "Platform/Engine/Core/Rect.h"
#include "Platform/Tween/Sequence.h"
#include "Scripts/Common/UI/FadeBaseView.h"

namespace Whitmoor::Platform::Engine {
class Image;
class Text;
}  // namespace Whitmoor::Platform::Engine

namespace Whitmoor::Scripts::Match::EmotionChat {

class EmotionView : public Scripts::Common::UI::FadeBaseView {
public:
    static constexpr float Duration = 1.5f;
    static constexpr glm::vec2 Size{170.0f, 170.0f};

    explicit EmotionView(std::string name = "EmotionView");

    // Where the view stands relative to the token's top point, and the balloon's turn, by the
    // token's board row.
    static glm::vec2 Offset(int tokenPosZ);
    static float BalloonAngle(int tokenPosZ);

    void Initialize(const std::string& playerName);
    // Places the view by the token's top point on the canvas this frame, then moves it right past
    // any of the given canvas rectangles (the player panels) it would cover.
    void SetPosition(glm::vec2 canvasPoint, int tokenPosZ,
                     const std::vector<Platform::Engine::Rect>& keepClear = {});
    // Shows the stamp; a stamp still showing gives way to the new one.
    std::shared_ptr<Platform::Tween::Sequence> Show(const std::string& emotionId, int tokenPosZ);

    Platform::Engine::Image& Balloon() { return *_balloon; }
    Platform::Engine::Image& Stamp() { return *_stamp; }
    Platform::Engine::Text& PlayerName() { return *_name; }

protected:
    void Awake() override;

private:
    Platform::Engine::Image* _balloon = nullptr;
    Platform::Engine::Image* _stamp = nullptr;
    Platform::Engine::Text* _name = nullptr;
    std::shared_ptr<Platform::Tween::Sequence> _showing;
};

}  // namespace Whitmoor::Scripts::Match::EmotionChat
