#pragma once
// The board pages of the gallery (whitmoor --gallery, then "Board"): the eight maps by day and by
// night with tokens in the seat colours, a selected and a highlighted tile, the fog and, by night,
// a token's red light. Pages turn by the buttons or the arrow keys, or by themselves every few
// seconds while "Auto" is on. Maps, day cameras and seat colours are the game's own, so the look
// can be judged without a match. Main thread only.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "Platform/Engine/Scene/Node.h"
#include "Scripts/Title/Common/Rules.h"

namespace Whitmoor::Platform::Engine {
class Scene;
class SceneManager;
class Text;
class Toggle;
namespace Board {
class BoardView;
struct PointLight;
}  // namespace Board
}  // namespace Whitmoor::Platform::Engine

namespace Whitmoor::Scripts::Gallery {

namespace Board = Platform::Engine::Board;
using Platform::Engine::Node;
using Platform::Engine::Scene;
using Platform::Engine::SceneManager;
using Platform::Engine::Text;

class BoardGallery : public Node {
public:
    static constexpr std::string_view SceneName = "GalleryBoard";
    static constexpr double SecondsPerPage = 5.0;

    struct Map {
        Title::Common::Rules::MapType type;
        std::string name;
        std::vector<std::pair<int, int>> tiles;
    };
    // The eight maps, in the order the game lists them, as the rules lay them out.
    static const std::vector<Map>& Maps();
    // The match scene's day camera for a map, on a phone or on a tablet.
    static glm::vec3 DayCamera(const Map& map, bool tablet = false);

    static void Register(SceneManager& scenes);
    static void Build(Scene& scene);

    explicit BoardGallery(std::string name = "BoardGallery");

    // Page 2i is map i by day, 2i + 1 the same map by night.
    static int PageCount() { return static_cast<int>(Maps().size()) * 2; }
    int Page() const { return _page; }
    void ShowPage(int page);
    // Off at first: pages turn only on input until "Auto" is switched on.
    void SetAutoTurn(bool on);
    bool AutoTurn() const { return _autoTurn; }
    Board::BoardView& View() { return *_view; }

protected:
    void Awake() override;
    void Update(double deltaSeconds) override;

private:
    void BuildUi();
    void Populate(const Map& map, bool night);

    Board::BoardView* _view = nullptr;
    Text* _caption = nullptr;
    Platform::Engine::Toggle* _autoToggle = nullptr;
    std::shared_ptr<Board::PointLight> _redLight;
    int _page = -1;
    bool _autoTurn = false;
    double _sincePage = 0.0;
};

}  // namespace Whitmoor::Scripts::Gallery
