#pragma once
// What every way into a match reads from the command line the same way: the data folder, a map
// for a number of players, and the process-wide pieces each scene shows over itself. Main thread.

#include <filesystem>
#include <string>

#include "Apps/whitmoor/ClientOptions.h"

namespace Whitmoor::Platform::Engine {
class Application;
class Scene;
}  // namespace Whitmoor::Platform::Engine

namespace Whitmoor::Apps::Client {

// The folder given, else the user's data folder, else the current one.
std::filesystem::path DataFolderOf(const ClientOptions& options);
// The map asked for, which must suit the number of players ("Map ... is not a N-player map"
// otherwise), or the first one for that number when none was asked for.
std::string MapFor(int players, const std::string& asked);
// The loading overlay, the pop-up and the match preparation, in the scene being built.
void AddProcessWideRoots(Platform::Engine::Application& app, Platform::Engine::Scene& scene);

}  // namespace Whitmoor::Apps::Client
