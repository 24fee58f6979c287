/*
 * Builds the list of offered languages once in Awake, then keeps the term table and the stored
 * preference in step with the chosen one. Awake attaches the preferences, pairs the table's
 * languages with display names, notes a default and applies the current language. Later changes
 * take the same path through SetLanguage, which matches by name against that list.
 */
#include "Scripts/Common/Shell/LanguageManager.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <utility>

#include "Platform/Engine/App/EngineContext.h"
#include "Platform/Localization/TermTable.h"
#include "Scripts/Common/Shell/UserPreferences.h"

namespace Whitmoor::Scripts::Common::Shell {

LanguageManager::LanguageManager(Platform::Localization::TermTable* table, std::string name)
    : PersistentSingleton(std::move(name)), _table(table) {}

Platform::Localization::TermTable& LanguageManager::Table() const {
    return _table != nullptr ? *_table : Platform::Localization::TermTable::Instance();
}

void LanguageManager::Awake() {
    PersistentSingleton::Awake();
    if (IsDuplicate()) {
        return;
    }
    // Must come before CurrentLanguage below, which reads the stored choice from these
    // preferences.
    UserPreferences::Attach(*Context()->preferences);
    const auto& languages = Table().Languages();
    for (std::size_t i = 0; i < languages.size(); ++i) {
        if (i >= DisplayNames.size()) {
            // A language without a display name cannot be offered.
            spdlog::warn("The term table's language {} has no display name; it is not offered",
                         languages[i].name);
            break;
        }
        _languages.push_back({languages[i].name, languages[i].code, DisplayNames[i]});
    }
    // The table's own pick has to be read before SetLanguage at the end of this method can replace
    // it.
    const auto device = std::find_if(_languages.begin(), _languages.end(), [&](const LanguageEntity& l) {
        return l.name == Table().CurrentLanguage();
    });
    _default =
        device != _languages.end() ? *device : (_languages.empty() ? LanguageEntity{} : _languages.front());
    // Brings the table to the stored choice; when nothing usable is stored, this also stores the
    // default.
    SetLanguage(CurrentLanguage().name);
}

LanguageEntity LanguageManager::CurrentLanguage() const {
    if (const auto stored = UserPreferences::Instance().GetLanguage()) {
        const bool offered = std::any_of(_languages.begin(), _languages.end(),
                                         [&](const LanguageEntity& l) { return l.name == stored->name; });
        if (offered) {
            return *stored;
        }
    }
    return _default;
}

void LanguageManager::SetLanguage(std::string_view languageName) {
    const auto found = std::find_if(_languages.begin(), _languages.end(),
                                    [&](const LanguageEntity& l) { return l.name == languageName; });
    // The table is asked only for an offered name, and the choice is stored only once the table
    // has accepted it.
    if (found == _languages.end() || !Table().SetCurrentLanguage(languageName)) {
        spdlog::warn("The language {} is not offered", languageName);
        return;
    }
    UserPreferences::Instance().SetLanguage(*found);
}

}  // namespace Whitmoor::Scripts::Common::Shell
