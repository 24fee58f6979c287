#pragma once
// The UI language, one for the process: the languages the term table offers (English, then
// Japanese), the one in use (the stored choice, else the one the table picked from the device)
// and the change made from the settings screen. A stored language the table no longer offers
// gives way to the default. Main thread only.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Engine/Scene/PersistentSingleton.h"
#include "Scripts/Common/Shell/LanguageEntity.h"

namespace Whitmoor::Platform::Localization {
class TermTable;
}  // namespace Whitmoor::Platform::Localization

namespace Whitmoor::Scripts::Common::Shell {

class LanguageManager : public Platform::Engine::PersistentSingleton<LanguageManager> {
public:
    // Shown in the language picker, by the table's language positions.
    static constexpr std::array<const char*, 2> DisplayNames{"English", "日本語"};
    static constexpr const char* Japanese = "Japanese";

    // `table` null: the process-wide term table.
    explicit LanguageManager(Platform::Localization::TermTable* table = nullptr,
                             std::string name = "LanguageManager");

    const std::vector<LanguageEntity>& LanguageEntities() const { return _languages; }
    // The stored language when there is one the table offers, else the default.
    LanguageEntity CurrentLanguage() const;
    LanguageEntity GetDefaultLanguage() const { return _default; }
    // Makes the language current in the term table and stores it; unknown names change nothing.
    void SetLanguage(std::string_view languageName);
    void ChangeCurrentLanguage(std::string_view languageName) { SetLanguage(languageName); }

protected:
    void Awake() override;

private:
    Platform::Localization::TermTable& Table() const;

    Platform::Localization::TermTable* _table;
    std::vector<LanguageEntity> _languages;
    LanguageEntity _default;
};

}  // namespace Whitmoor::Scripts::Common::Shell
