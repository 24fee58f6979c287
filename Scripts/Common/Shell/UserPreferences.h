#pragma once
// The game's stored preferences, one getter and one setter per key, on the device's preference
// store. Booleans are stored as the integers 1 and 0 and read as true only for 1; setters write
// through at once. One process-wide instance, made on first use on the app's default store and
// bound to the running app's store by the shell services as they start (Attach). Main thread only.

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Scripts/Common/Shell/LanguageEntity.h"
#include "Scripts/Common/Shell/LocalDateTime.h"
#include "Scripts/Common/Shell/StoreReviewEntity.h"

namespace Whitmoor::Platform::Engine {
class PreferenceStore;
}  // namespace Whitmoor::Platform::Engine

namespace Whitmoor::Scripts::Common::Shell {

class UserPreferences {
public:
    static constexpr const char* LanguageKey = "Language";
    static constexpr const char* BGMKey = "BGM";
    static constexpr const char* SEKey = "SE";
    static constexpr const char* LastShowNewsKey = "LastShowNews";
    static constexpr const char* IsFirstOpenAppKey = "IsFirstOpenApp";
    static constexpr const char* NeedOpenNameEditKey = "NeedOpenNameEdit";
    static constexpr const char* MatchInProgressKey = "MatchInProgress";
    static constexpr const char* DeviceIdKey = "DeviceIdKey";
    static constexpr const char* StoreReviewKey = "StoreReviewKey";
    static constexpr const char* LastBannerUnixTimeKey = "LastBannerUnixTimeKey";
    static constexpr const char* LastBannerIndexKey = "LastBannerIndexKey";
    static constexpr const char* ShowEmojiKey = "ShowEmojiKey";
    static constexpr float DefaultVolume = 0.5f;

    // Usable from the first read: until an app attaches its store, the instance reads and writes
    // the default preference folder's store.
    static UserPreferences& Instance();
    // Binds the instance to a store (the app's), which must outlive its use; a later app binds its own.
    static void Attach(Platform::Engine::PreferenceStore& store);

    explicit UserPreferences(Platform::Engine::PreferenceStore& store) : _store(&store) {}

    // Nothing when absent or unparseable: the language manager then uses the default language.
    std::optional<LanguageEntity> GetLanguage() const;
    void SetLanguage(const LanguageEntity& language);
    float GetBGMVolume() const;
    void SetBGMVolume(float volume);
    float GetSEVolume() const;
    void SetSEVolume(float volume);
    LocalDateTime GetLastShowNews() const;
    void SetLastShowNews(const LocalDateTime& when);
    bool GetIsFirstOpenApp() const;
    void SetIsFirstOpenApp(bool value);
    bool GetNeedOpenNameEdit() const;
    void SetNeedOpenNameEdit(bool value);
    // The match-in-progress record as JSON; text that does not parse is cleared and reads as none.
    std::optional<nlohmann::ordered_json> GetMatchInProgress();
    // Nothing clears it (stores the null literal).
    void SetMatchInProgress(const std::optional<nlohmann::ordered_json>& record);
    std::optional<std::string> GetDeviceId() const;
    void SetDeviceId(const std::string& id);
    StoreReviewEntity GetStoreReview() const;
    void SetStoreReview(const StoreReviewEntity& review);
    std::int64_t GetLastBannerUnixTime() const;
    void SetLastBannerUnixTime(std::int64_t unixSeconds);
    int GetLastBannerIndex() const;
    void SetLastBannerIndex(int index);
    bool GetShowEmoji() const;
    void SetShowEmoji(bool show);

private:
    bool GetFlag(const char* key) const;
    void SetFlag(const char* key, bool value);

    Platform::Engine::PreferenceStore* _store;
};

}  // namespace Whitmoor::Scripts::Common::Shell
