/*
 * Turns a player's record into JSON and back through one shared list of fields. VisitFields names
 * each key once. FromJson walks it with a Reader that copies in values of the right type, and
 * ToJson walks it with a Writer that puts values out, so the two directions agree on keys. Once
 * the fields are read, FromJson recomputes a rank id the ladder cannot parse from the points
 * beside it.
 */
#include "Server/Game/RecordEntity.h"

#include "Server/Game/RankLadder.h"

namespace Whitmoor::Server::Game {

namespace {
using Json = nlohmann::ordered_json;

// R deduces to a const record when writing and a mutable one when reading. A field missing from
// this list would be neither stored nor loaded, and the order of the calls is the key order of the
// output, since ordered_json keeps insertion order.
template <class Io, class R>
void VisitFields(Io& io, R& r) {
    io.Field("playerId", r.PlayerId);
    io.Field("playerName", r.PlayerName);
    io.Field("season", r.Season);
    io.Field("type", r.Type);
    io.Field("total", r.Total);
    io.Field("detectiveTotal", r.DetectiveTotal);
    io.Field("detectiveWin", r.DetectiveWin);
    io.Field("detectiveLose", r.DetectiveLose);
    io.Field("detectiveCorrectVote", r.DetectiveCorrectVote);
    io.Field("detectiveRankPoint", r.DetectiveRankPoint);
    io.Field("detectiveRankId", r.DetectiveRankId);
    io.Field("jackTotal", r.JackTotal);
    io.Field("jackWin", r.JackWin);
    io.Field("jackLose", r.JackLose);
    io.Field("jackPerfectCrime", r.JackPerfectCrime);
    io.Field("maniacsTotal", r.ManiacsTotal);
    io.Field("maniacsWin", r.ManiacsWin);
    io.Field("maniacsLose", r.ManiacsLose);
    io.Field("maniacsMostVotes", r.ManiacsMostVotes);
    io.Field("jackRankPoint", r.JackRankPoint);
    io.Field("jackRankId", r.JackRankId);
    io.Field("isShinyName", r.IsShinyName);
    io.Field("disconnected", r.Disconnected);
    io.Field("updatedAt", r.UpdatedAt);
    io.Field("createdAt", r.CreatedAt);
}

struct Writer {
    Json& Out;
    template <class T>
    void Field(const char* key, const T& value) {
        Out[key] = value;
    }
    // Overload resolution prefers this non-template over the template for Json values, so a null
    // timestamp leaves no key behind instead of an explicit null.
    void Field(const char* key, const Json& value) {
        if (!value.is_null()) {
            Out[key] = value;
        }
    }
};

struct Reader {
    const Json& In;
    void Field(const char* key, std::string& value) {
        auto it = In.find(key);
        if (it != In.end() && it->is_string()) {
            value = it->get<std::string>();
        }
    }
    void Field(const char* key, int& value) {
        auto it = In.find(key);
        // A number with a fraction part, even 3.0, is not an integer to the JSON library and
        // leaves the default.
        if (it != In.end() && it->is_number_integer()) {
            value = it->get<int>();
        }
    }
    void Field(const char* key, bool& value) {
        auto it = In.find(key);
        if (it != In.end() && it->is_boolean()) {
            value = it->get<bool>();
        }
    }
    void Field(const char* key, Json& value) {
        auto it = In.find(key);
        if (it != In.end()) {
            value = *it;
        }
    }
};
}  // namespace

RecordEntity RecordEntity::Empty(const std::string& playerId, const std::string& playerName, int season,
                                 const std::string& type) {
    RecordEntity record;
    record.PlayerId = playerId;
    record.PlayerName = playerName;
    record.Season = season;
    record.Type = type;
    return record;
}

RecordEntity RecordEntity::FromJson(const nlohmann::ordered_json& data) {
    RecordEntity record;
    if (data.is_object()) {
        Reader reader{data};
        VisitFields(reader, record);
    }
    // A rank id the ladder does not know would break the client's record page.
    if (!RankLadder::ParseRankId(record.DetectiveRankId)) {
        // Must follow VisitFields, because it relies on the points just read.
        record.DetectiveRankId = RankLadder::RankId(RankLadder::RankForPoints(record.DetectiveRankPoint));
    }
    if (!RankLadder::ParseRankId(record.JackRankId)) {
        record.JackRankId = RankLadder::RankId(RankLadder::RankForPoints(record.JackRankPoint));
    }
    return record;
}

nlohmann::ordered_json RecordEntity::ToJson() const {
    Json out = Json::object();
    Writer writer{out};
    VisitFields(writer, *this);
    return out;
}

}  // namespace Whitmoor::Server::Game
