/*
 * Reads and writes the game's settings as typed values over a key-value store. One instance sits
 * in Slot(); Instance() creates it on the default store if nothing has attached yet, and Attach()
 * points it at another store. Getters supply a fallback for a missing value, and those for
 * structured text also cover text that can't be parsed. GetMatchInProgress is the one getter that
 * may write.
 */
#include "Scripts/Common/Shell/UserPreferences.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "Platform/Engine/Preferences/PreferenceStore.h"

namespace Whitmoor::Scripts::Common::Shell {

namespace {

// Returns the holder by reference, so Instance and Attach can both test it and fill it.
std::unique_ptr<UserPreferences>& Slot() {
    static std::unique_ptr<UserPreferences> instance;
    return instance;
}

// The store of a process that reads preferences before any app has attached its own: the same
// folder the app uses by default.
Platform::Engine::PreferenceStore& DefaultStore() {
    // The lambda picks the folder once, when the static store is first needed: the default folder
    // if there is one, otherwise a subfolder of the system's temporary directory.
    static Platform::Engine::PreferenceStore store([] {
        if (auto folder = Platform::Engine::PreferenceStore::DefaultFolder()) {
            return *folder;
        }
        // With an error code the lookup reports failure through an empty path instead of throwing.
        std::error_code error;
        return std::filesystem::temp_directory_path(error) / "whitmoor-preferences";
    }());
    return store;
}

}  // namespace

UserPreferences& UserPreferences::Instance() {
    if (!Slot()) {
        Slot() = std::make_unique<UserPreferences>(DefaultStore());
    }
    return *Slot();
}

void UserPreferences::Attach(Platform::Engine::PreferenceStore& store) {
    // Without touching the default store: an app that attaches first never opens it.
    if (Slot()) {
        // Swaps the store inside the existing object, so references handed out earlier by
        // Instance() stay valid and use the new store from now on.
        Slot()->_store = &store;
    } else {
        Slot() = std::make_unique<UserPreferences>(store);
    }
}

bool UserPreferences::GetFlag(const char* key) const {
    // A missing key counts as 1, so each flag starts out true: first open, name edit needed and
    // emoji shown. A stored 0 or 2 reads as false.
    return _store->GetInt(key, 1) == 1;
}

void UserPreferences::SetFlag(const char* key, bool value) {
    _store->SetInt(key, value ? 1 : 0);
}

std::optional<LanguageEntity> UserPreferences::GetLanguage() const {
    // Tests for the key first, so a missing language returns nothing without going through the
    // parser.
    if (!_store->HasKey(LanguageKey)) {
        return std::nullopt;
    }
    return LanguageEntity::FromJson(_store->GetString(LanguageKey));
}

void UserPreferences::SetLanguage(const LanguageEntity& language) {
    _store->SetString(LanguageKey, language.ToJson());
}

float UserPreferences::GetBGMVolume() const {
    // Gives 0.5 until a volume has been stored.
    return static_cast<float>(_store->GetFloat(BGMKey, DefaultVolume));
}

void UserPreferences::SetBGMVolume(float volume) {
    _store->SetFloat(BGMKey, volume);
}

float UserPreferences::GetSEVolume() const {
    return static_cast<float>(_store->GetFloat(SEKey, DefaultVolume));
}

void UserPreferences::SetSEVolume(float volume) {
    _store->SetFloat(SEKey, volume);
}

LocalDateTime UserPreferences::GetLastShowNews() const {
    const std::string text = _store->GetString(LastShowNewsKey, LocalDateTime::MinValue().ToText());
    // MinValue stands for "never shown", both when the key is missing and when its text doesn't
    // parse.
    return LocalDateTime::Parse(text).value_or(LocalDateTime::MinValue());
}

void UserPreferences::SetLastShowNews(const LocalDateTime& when) {
    _store->SetString(LastShowNewsKey, when.ToText());
}

bool UserPreferences::GetIsFirstOpenApp() const {
    return GetFlag(IsFirstOpenAppKey);
}

void UserPreferences::SetIsFirstOpenApp(bool value) {
    SetFlag(IsFirstOpenAppKey, value);
}

bool UserPreferences::GetNeedOpenNameEdit() const {
    return GetFlag(NeedOpenNameEditKey);
}

void UserPreferences::SetNeedOpenNameEdit(bool value) {
    SetFlag(NeedOpenNameEditKey, value);
}

std::optional<nlohmann::ordered_json> UserPreferences::GetMatchInProgress() {
    const std::string text = _store->GetString(MatchInProgressKey);
    // A cleared marker holds the null literal.
    if (text.empty() || text == "null") {
        return std::nullopt;
    }
    // The last argument turns exceptions off, so bad text comes back as a discarded value, tested
    // below.
    auto json = nlohmann::ordered_json::parse(text, nullptr, false);
    // Valid JSON that isn't an object, such as [1] or 5, is dropped as well, so callers only ever
    // receive an object.
    if (json.is_discarded() || !json.is_object()) {
        // After this write the next read ends at the empty-text test above and doesn't parse
        // again.
        _store->SetString(MatchInProgressKey, "");
        return std::nullopt;
    }
    return json;
}

void UserPreferences::SetMatchInProgress(const std::optional<nlohmann::ordered_json>& record) {
    // The stored text "null" is what GetMatchInProgress recognises as no record.
    _store->SetString(MatchInProgressKey, record ? record->dump() : std::string("null"));
}

std::optional<std::string> UserPreferences::GetDeviceId() const {
    std::string id = _store->GetString(DeviceIdKey);
    // An empty id counts as not set, so callers get either nothing or a non-empty id.
    if (id.empty()) {
        return std::nullopt;
    }
    return id;
}

void UserPreferences::SetDeviceId(const std::string& id) {
    _store->SetString(DeviceIdKey, id);
}

StoreReviewEntity UserPreferences::GetStoreReview() const {
    // Missing or unparseable text falls back to a fresh entity: 0 wins, not reviewed.
    return StoreReviewEntity::FromJson(_store->GetString(StoreReviewKey)).value_or(StoreReviewEntity{});
}

void UserPreferences::SetStoreReview(const StoreReviewEntity& review) {
    _store->SetString(StoreReviewKey, review.ToJson());
}

std::int64_t UserPreferences::GetLastBannerUnixTime() const {
    return _store->GetInt(LastBannerUnixTimeKey, 0);
}

void UserPreferences::SetLastBannerUnixTime(std::int64_t unixSeconds) {
    _store->SetInt(LastBannerUnixTimeKey, unixSeconds);
}

int UserPreferences::GetLastBannerIndex() const {
    return static_cast<int>(_store->GetInt(LastBannerIndexKey, 0));
}

void UserPreferences::SetLastBannerIndex(int index) {
    _store->SetInt(LastBannerIndexKey, index);
}

bool UserPreferences::GetShowEmoji() const {
    return GetFlag(ShowEmojiKey);
}

void UserPreferences::SetShowEmoji(bool show) {
    SetFlag(ShowEmojiKey, show);
}

}  // namespace Whitmoor::Scripts::Common::Shell
