/*
 * Resolves command-line choices into a data folder and a map, and adds the shared overlay roots to
 * a scene. The first two settle a choice before a match is prepared, falling back to a default
 * when nothing was asked for.
 */
#include "Apps/whitmoor/ClientChoices.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "Platform/Engine/App/Application.h"
#include "Platform/Engine/Scene/Scene.h"
#include "Platform/Rx/MainThreadScheduler.h"
#include "Scripts/Common/Controller/PrepareMatchController.h"
#include "Scripts/Common/UI/LoadingCanvas.h"
#include "Scripts/Common/UI/PopUpCanvas.h"
#include "Scripts/Match/Models/ReplayMatchModel.h"
#include "Scripts/Title/Common/Rules.h"

namespace Whitmoor::Apps::Client {

std::filesystem::path DataFolderOf(const ClientOptions& options) {
    if (!options.DataFolder.empty()) {
        return options.DataFolder;
    }
    // An empty default folder leads to the current directory.
    auto folder = Scripts::Match::Models::ReplayMatchModel::DefaultFolder();
    return folder.empty() ? std::filesystem::current_path() : folder;
}

std::string MapFor(int players, const std::string& asked) {
    const auto maps = Scripts::Title::Common::Rules::GetMapOptions(players);
    if (asked.empty()) {
        // front() needs a non-empty list, so players must be a number the rules have maps for.
        return maps.front();
    }
    // The comparison is exact, including case: "4a" does not match "4A".
    if (std::find(maps.begin(), maps.end(), asked) == maps.end()) {
        throw std::runtime_error(fmt::format("Map {} is not a {}-player map; choose one of {}", asked,
                                             players, fmt::join(maps, ", ")));
    }
    return asked;
}

void AddProcessWideRoots(Platform::Engine::Application& app, Platform::Engine::Scene& scene) {
    scene.AddRoot<Scripts::Common::UI::LoadingCanvas>();
    scene.AddRoot<Scripts::Common::UI::PopUpCanvas>();
    scene.AddRoot<Scripts::Common::Controller::PrepareMatchController>(app.Scheduler());
}

}  // namespace Whitmoor::Apps::Client
