#pragma once
// The last ended online matches kept in a file on the device, and the step-by-step playback of one
// of them: the recorded moves are applied again by the rules, and every state reached is kept so
// stepping back and forth is exact. Main thread.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/Match/Models/IMatchModel.h"
#include "Scripts/Match/Models/LocalListener.h"

namespace Whitmoor::Scripts::Match::Models {

class ReplayMatchModel : public IMatchModel {
public:
    static inline const std::string FileName = "replay";
    static inline const std::string Extension = "dat";
    static constexpr std::size_t MaxCount = 50;

    // fullPath is the app's data folder (empty: the working folder).
    explicit ReplayMatchModel(std::filesystem::path fullPath);
    ~ReplayMatchModel() override;

    std::filesystem::path FilePath() const;
    // The user's data folder: $XDG_DATA_HOME/whitmoor, else ~/.local/share/whitmoor; empty (the
    // working folder) when neither is set.
    static std::filesystem::path DefaultFolder();
    // The matches in the file at path, in file order. Throws when the file cannot be read as a
    // list of matches, and leaves it as it is, so tools can inspect a file without consuming it.
    static std::vector<Entities::MatchEntity> ReadFile(const std::filesystem::path& path);

    // The stored matches, newest first; a damaged file is deleted and reads as empty.
    std::vector<Entities::MatchEntity> LoadReplay() const;
    std::vector<Entities::MatchEntity> GetMatches() const { return LoadReplay(); }
    // Puts an ended match first, dropping the oldest when the file is full.
    void SaveMatch(const Entities::MatchEntity& matchEntity) const;
    // Throws WhitmoorException "Invalid matchId: " + id.
    Entities::MatchEntity GetMatch(const std::string& matchId) const;

    Platform::Rx::Observable<Entities::MatchEntity> ListenMatch(const std::string& matchId) override;
    Platform::Rx::Observable<Entities::MatchEntity> UpdateMatch(
        const Entities::MatchEntity& matchEntity) override;
    void Dispose() override;

    void ReplayNext(const Entities::MatchEntity& match);
    void ReplayPrevious(const Entities::MatchEntity& match);

    // The starting state of a replay of master.
    static Entities::MatchEntity InitializeMatch(const Entities::MatchEntity& master);
    // The state after match, computed once and reused afterwards.
    Entities::MatchEntity Next(const Entities::MatchEntity& match, const Entities::MatchEntity& master);
    // The state before the one shown; throws std::out_of_range at the starting state.
    Entities::MatchEntity Previous(const Entities::MatchEntity& match);

    int CurrentStep() const { return _currentStep; }

private:
    std::filesystem::path _fullPath;
    Entities::MatchEntity _masterMatch;
    std::vector<Entities::MatchEntity> _matchSnapShots;
    int _currentStep = 0;
    LocalListener _listener;
};

}  // namespace Whitmoor::Scripts::Match::Models
