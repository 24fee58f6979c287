# The match scene's data side: the four match models, the tutorial script and the view-model that
# turns published records into named events. No views: the scene binds these later.
whitmoor_library(whitmoor_match
  FLAT_DIRS Scripts/Match
  SOURCE_DIRS Scripts/Match/Models Scripts/Match/Tutorial
  PUBLIC_LIBS whitmoor_rules whitmoor_rx whitmoor_common_util whitmoor_firebase_wrappers whitmoor_backend
              nlohmann_json::nlohmann_json
  PRIVATE_LIBS fmt::fmt spdlog::spdlog)
