#pragma once
// The full-screen loading overlay: a background, six meeples that jump in turn without end, and a
// message; faded in and out as one group. FadeIn and FadeOut also fade the background (to 0.75 and
// to opaque) to cover scene changes. Make it a root of the first scene. Main thread only.

#include <array>
#include <memory>
#include <string>

#include "Platform/Engine/Scene/PersistentSingleton.h"
#include "Platform/Tween/Sequence.h"

namespace Whitmoor::Platform::Engine {
class Image;
class Text;
}  // namespace Whitmoor::Platform::Engine

namespace Whitmoor::Scripts::Common::UI {

class LoadingCanvas : public Platform::Engine::PersistentSingleton<LoadingCanvas> {
public:
    static constexpr const char* DefaultMessage = "Loading ...";
    static constexpr float FadeDuration = 0.3f;
    static constexpr int SortOrder = 1000;
    static constexpr const char* MeepleFolder = "Sprites/Common/Loading";

    explicit LoadingCanvas(std::string name = "LoadingCanvas");

    void Show(const std::string& message);
    void Hide();
    void FadeIn(const std::string& message);
    void FadeOut(const std::string& message);
    void StartLoading() { Show(DefaultMessage); }
    void StopLoading() { Hide(); }

    const std::shared_ptr<Platform::Tween::Sequence>& JumpAnimation() const { return _jump; }
    Platform::Engine::Image& Background() { return *_background; }
    Platform::Engine::Text& Message() { return *_message; }
    Platform::Engine::Image& Meeple(std::size_t index) { return *_meeples.at(index); }

protected:
    void Awake() override;

private:
    void FadeGroup(float to, bool deactivateAtEnd);
    void FadeBackground(float to);

    float _jumpPower = 50.0f;
    float _jumpDuration = 0.5f;
    float _fadeDuration = 1.0f;
    Platform::Engine::Image* _background = nullptr;
    std::array<Platform::Engine::Image*, 6> _meeples{};
    Platform::Engine::Text* _message = nullptr;
    std::shared_ptr<Platform::Tween::Sequence> _jump;
    std::shared_ptr<Platform::Tween::Sequence> _groupFade;
    std::shared_ptr<Platform::Tween::Sequence> _backgroundFade;
};

}  // namespace Whitmoor::Scripts::Common::UI
