/*
 * Converts match and player records to and from JSON by walking one shared field list per record
 * type. Writing starts at Write, which hands a Writer to the record's Fields::Visit; reading
 * starts at ReadRoot, which does the same with a Reader, and both recurse through overloads chosen
 * by the field's C++ type. The KeyStyle given at the root is passed down unchanged and picks one
 * of the two key names at each field. While reading, a chain of JsonPath nodes on the call stack
 * follows the descent, so a value of the wrong shape ends in a MatchJsonError naming its place.
 */
#include "Scripts/Match/Entities/MatchEntityJson.h"

#include <cstdint>
#include <ctime>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "Scripts/Common/OrderedMap.h"

namespace Whitmoor::Scripts::Match::Entities {
namespace {

using Json = nlohmann::ordered_json;

// Which of the two key spellings a conversion uses.
enum class KeyStyle { Document, Replay };

// Where a value sits inside the input; the text is only built when something is wrong.
struct JsonPath {
    // Points at a node in a calling function's frame, so a path may be used during the read that
    // built it but not stored. Null marks the root.
    const JsonPath* Parent = nullptr;
    // A view of the key literal in Fields or of the key inside the input; no copy is made while
    // the input is well formed.
    std::string_view Key;
    std::size_t Index = 0;
    bool IsIndex = false;

    // Walks from the innermost node up to the root, then prints in reverse. Key a, index 2, key b
    // gives "a[2].b".
    std::string Render() const {
        std::vector<const JsonPath*> chain;
        // The loop stops before the node without a parent, so the root adds no text and an empty
        // chain means the root value itself is wrong.
        for (const JsonPath* node = this; node->Parent != nullptr; node = node->Parent) {
            chain.push_back(node);
        }
        if (chain.empty()) {
            return "record";
        }
        std::string text;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            if ((*it)->IsIndex) {
                text += fmt::format("[{0}]", (*it)->Index);
            } else {
                // The dot goes between segments only, so the text does not start with one.
                if (!text.empty()) {
                    text += '.';
                }
                text += (*it)->Key;
            }
        }
        return text;
    }
};

// Does not return, so the readers can go on after the check as if the shape were proven. A bad
// root gives "record: expected an object".
[[noreturn]] void Fail(const JsonPath& at, std::string_view expected) {
    throw MatchJsonError(fmt::format("{0}: expected {1}", at.Render(), expected));
}

// The field list of each record, visited by the reader and the writer alike so the two forms
// cannot drift apart. Fields come in declaration order, which is also the replay-file order.
template <class Record>
struct Fields;

// Visit takes the record type as a parameter because R is const when a Writer visits and mutable
// when a Reader does; one body then serves both directions.
template <>
struct Fields<PositionEntity> {
    template <class Io, class R>
    static void Visit(Io& io, R& r) {
        io.Field("x", "X", r.X);
        io.Field("z", "Z", r.Z);
    }
};

template <>
struct Fields<TileEntity> {
    template <class Io, class R>
    static void Visit(Io& io, R& r) {
        io.Field("position", "Position", r.Position);
        io.Field("isCrime", "IsCrime", r.IsCrime);
    }
};

template <>
struct Fields<TokenEntity> {
    template <class Io, class R>
    static void Visit(Io& io, R& r) {
        io.Field("playerId", "PlayerId", r.PlayerId);
        io.Field("position", "Position", r.Position);
        io.Field("identity", "Identity", r.Identity);
    }
};

template <>
struct Fields<VoteEntity> {
    template <class Io, class R>
    static void Visit(Io& io, R& r) {
        io.Field("voterId", "VoterId", r.VoterId);
        io.Field("votedId", "VotedId", r.VotedId);
    }
};

// GetResultTotal has no entry because it is computed from four of these fields.
template <>
struct Fields<MatchResultDetailEntity> {
    template <class Io, class R>
    static void Visit(Io& io, R& r) {
        io.Field("entryCost", "EntryCost", r.EntryCost);
        io.Field("numVotes", "NumVotes", r.NumVotes);
        io.Field("votesPoint", "VotesPoint", r.VotesPoint);
        io.Field("isCorrectVote", "IsCorrectVote", r.IsCorrectVote);
        io.Field("correctVotePoint", "CorrectVotePoint", r.CorrectVotePoint);
        io.Field("isWin", "IsWin", r.IsWin);
        io.Field("resultPoint", "ResultPoint", r.ResultPoint);
    }
};

// The strings are the stored format. If one is changed, input holding the former key is treated as
// lacking the field, and the default stays without an error.
template <>
struct Fields<MatchPlayerEntity> {
    template <class Io, class R>
    static void Visit(Io& io, R& r) {
        io.Field("playerId", "PlayerId", r.PlayerId);
        io.Field("playerName", "PlayerName", r.PlayerName);
        io.Field("order", "Order", r.Order);
        io.Field("isJoined", "IsJoined", r.IsJoined);
        io.Field("isShinyName", "IsShinyName", r.IsShinyName);
        io.Field("identity", "Identity", r.Identity);
        io.Field("previousRankPoint", "PreviousRankPoint", r.PreviousRankPoint);
        io.Field("updatedRankPoint", "UpdatedRankPoint", r.UpdatedRankPoint);
        io.Field("previousBorderRankPoint", "PreviousBorderRankPoint", r.PreviousBorderRankPoint);
        io.Field("nextBorderRankPoint", "NextBorderRankPoint", r.NextBorderRankPoint);
        io.Field("afterNextBorderRankPoint", "AfterNextBorderRankPoint", r.AfterNextBorderRankPoint);
        io.Field("previousRankId", "PreviousRankId", r.PreviousRankId);
        io.Field("updatedRankId", "UpdatedRankId", r.UpdatedRankId);
        io.Field("nextRankId", "NextRankId", r.NextRankId);
        io.Field("afterNextRankId", "AfterNextRankId", r.AfterNextRankId);
        io.Field("isRankUp", "IsRankUp", r.IsRankUp);
        // A null detail is written as null, and Reader::Field skips null, so it comes back as null
        // and not as a detail full of zeros.
        io.Field("resultDetail", "ResultDetail", r.ResultDetail);
        io.Field("isUsedJackTicket", "IsUsedJackTicket", r.IsUsedJackTicket);
    }
};

template <>
struct Fields<InvestigationHistoryEntity> {
    template <class Io, class R>
    static void Visit(Io& io, R& r) {
        io.Field("day", "Day", r.Day);
        io.Field("tokens", "Tokens", r.Tokens);
        io.Field("crimeTile", "CrimeTile", r.CrimeTile);
        io.Field("isForceSkipCrime", "IsForceSkipCrime", r.IsForceSkipCrime);
    }
};

// The order of these calls decides the key order of the output, since ordered_json keeps insertion
// order. Reading looks keys up by name and does not depend on it.
template <>
struct Fields<MatchEntity> {
    template <class Io, class R>
    static void Visit(Io& io, R& r) {
        io.Field("id", "Id", r.Id);
        io.Field("season", "Season", r.Season);
        io.Field("type", "Type", r.Type);
        io.Field("numPlayers", "NumPlayers", r.NumPlayers);
        io.Field("mapType", "MapType", r.MapType);
        io.Field("difficulty", "Difficulty", r.Difficulty);
        io.Field("day", "Day", r.Day);
        io.Field("phase", "Phase", r.Phase);
        io.Field("isReverseOrder", "IsReverseOrder", r.IsReverseOrder);
        io.Field("turnPlayerId", "TurnPlayerId", r.TurnPlayerId);
        io.Field("players", "Players", r.Players);
        io.Field("tiles", "Tiles", r.Tiles);
        io.Field("tokens", "Tokens", r.Tokens);
        io.Field("provisionalVotes", "ProvisionalVotes", r.ProvisionalVotes);
        io.Field("finalVotes", "FinalVotes", r.FinalVotes);
        io.Field("investigationHistories", "InvestigationHistories", r.InvestigationHistories);
        io.Field("winner", "Winner", r.Winner);
        io.Field("mostVotedPlayer", "MostVotedPlayer", r.MostVotedPlayer);
        io.Field("timeLimitInvestigation", "TimeLimitInvestigation", r.TimeLimitInvestigation);
        io.Field("timeLimitCrime", "TimeLimitCrime", r.TimeLimitCrime);
        io.Field("timeLimitProvisionalVote", "TimeLimitProvisionalVote", r.TimeLimitProvisionalVote);
        io.Field("timeLimitFinalVote", "TimeLimitFinalVote", r.TimeLimitFinalVote);
        io.Field("isEnded", "IsEnded", r.IsEnded);
        io.Field("roomId", "RoomId", r.RoomId);
        io.Field("isInvalid", "IsInvalid", r.IsInvalid);
        io.Field("createdAt", "CreatedAt", r.CreatedAt);
        io.Field("startedAt", "StartedAt", r.StartedAt);
        io.Field("endedAt", "EndedAt", r.EndedAt);
    }
};

// Holds only for types with a Fields specialisation, as the primary template is declared but not
// defined and sizeof rejects it. This keeps strings, numbers and containers out of the record
// overloads. A new record needs its specialisation before the concept is first tested on it.
template <class T>
concept Record = requires {
    sizeof(Fields<T>);
};

// ---- Writing ----

Json Write(const std::string& value, KeyStyle) {
    return value;
}
Json Write(int value, KeyStyle) {
    return value;
}
Json Write(bool value, KeyStyle) {
    return value;
}
// Timestamps are kept as the document gave them.
Json Write(const Json& value, KeyStyle) {
    return value;
}
// Declared before the bodies because these overloads nest in one another: a list may hold records,
// which may hold optional values or further lists.
template <Record R>
Json Write(const R& record, KeyStyle style);
template <class T>
Json Write(const std::optional<T>& value, KeyStyle style);
template <class T>
Json Write(const std::shared_ptr<T>& value, KeyStyle style);
template <class T>
Json Write(const std::vector<T>& values, KeyStyle style);
template <class T>
Json Write(const Scripts::Common::OrderedMap<std::string, T>& values, KeyStyle style);

// The io object for writing: it adds one member to the target for each field visited. It keeps a
// reference, so the target must outlive it.
class Writer {
public:
    Writer(Json& target, KeyStyle style) : _target(target), _style(style) {}

    template <class T>
    void Field(const char* documentKey, const char* replayKey, const T& value) {
        // The style picks this field's key and also goes on to Write, so nested records use the
        // same spelling.
        _target[_style == KeyStyle::Document ? documentKey : replayKey] = Write(value, _style);
    }

private:
    Json& _target;
    KeyStyle _style;
};

template <Record R>
Json Write(const R& record, KeyStyle style) {
    Json object = Json::object();
    Writer writer(object, style);
    Fields<R>::Visit(writer, record);
    return object;
}

template <class T>
Json Write(const std::optional<T>& value, KeyStyle style) {
    // Absence is written as an explicit null in both key styles; the key itself is not left out.
    return value.has_value() ? Write(*value, style) : Json(nullptr);
}

// A SharedRecord field lands here through its shared_ptr base. The contents are written, so two
// parents sharing one child each get their own copy in the JSON.
template <class T>
Json Write(const std::shared_ptr<T>& value, KeyStyle style) {
    return value ? Write(*value, style) : Json(nullptr);
}

template <class T>
Json Write(const std::vector<T>& values, KeyStyle style) {
    // Starting from an explicit array makes an empty vector come out as [] and not as null.
    Json array = Json::array();
    for (const auto& value : values) {
        array.push_back(Write(value, style));
    }
    return array;
}

template <class T>
Json Write(const Scripts::Common::OrderedMap<std::string, T>& values, KeyStyle style) {
    // As with vectors, an empty map must give {} and not null.
    Json object = Json::object();
    for (const auto& [key, value] : values) {
        // Map keys are data, so they are written unchanged in both key styles.
        object[key] = Write(value, style);
    }
    return object;
}

// ---- Reading ----

void Read(const Json& json, const JsonPath& at, KeyStyle style, std::string& value);
void Read(const Json& json, const JsonPath& at, KeyStyle style, int& value);
void Read(const Json& json, const JsonPath& at, KeyStyle style, bool& value);
void Read(const Json& json, const JsonPath& at, KeyStyle style, Json& value);
template <Record R>
void Read(const Json& json, const JsonPath& at, KeyStyle style, R& record);
template <class T>
void Read(const Json& json, const JsonPath& at, KeyStyle style, std::optional<T>& value);
template <class T>
void Read(const Json& json, const JsonPath& at, KeyStyle style, std::shared_ptr<T>& value);
template <class T>
void Read(const Json& json, const JsonPath& at, KeyStyle style, std::vector<T>& values);
template <class T>
void Read(const Json& json, const JsonPath& at, KeyStyle style, Scripts::Common::OrderedMap<std::string, T>& values);

// The io object for reading, with the same Field signature as Writer so that Fields::Visit accepts
// either. It borrows the source and the path, and both must outlive it.
class Reader {
public:
    Reader(const Json& source, const JsonPath& at, KeyStyle style)
        : _source(source), _at(at), _style(style) {}

    // A missing key, or null, leaves the field at its default.
    template <class T>
    void Field(const char* documentKey, const char* replayKey, T& value) {
        // Lookup is exact, and members the record does not list are ignored. An object spelled in
        // the other style therefore reads as missing fields, not as an error.
        const char* key = _style == KeyStyle::Document ? documentKey : replayKey;
        const auto it = _source.find(key);
        if (it == _source.end() || it->is_null()) {
            return;
        }
        // The path node lives just for this call, which is long enough because Read finishes, or
        // throws with the text already built, before it goes.
        const JsonPath child{&_at, key};
        Read(*it, child, _style, value);
    }

private:
    const Json& _source;
    const JsonPath& _at;
    KeyStyle _style;
};

void Read(const Json& json, const JsonPath& at, KeyStyle, std::string& value) {
    if (!json.is_string()) {
        Fail(at, "a string");
    }
    value = json.get_ref<const std::string&>();
}

// Accepts integers that fit an int and fails on the rest; 3.0 is stored as a floating-point number
// and is refused too.
void Read(const Json& json, const JsonPath& at, KeyStyle, int& value) {
    // Unsigned values are checked first in their own type. Read as signed, 18446744073709551615
    // would turn into -1 and pass the range test below.
    if (json.is_number_unsigned()) {
        const auto number = json.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
            Fail(at, "a 32-bit integer");
        }
        value = static_cast<int>(number);
        return;
    }
    if (!json.is_number_integer()) {
        Fail(at, "an integer");
    }
    const auto number = json.get<std::int64_t>();
    // Here the value is a signed integer: -2147483648 passes and -2147483649 fails.
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
        Fail(at, "a 32-bit integer");
    }
    value = static_cast<int>(number);
}

// No conversion from numbers or text: 0, 1 and "true" are all refused.
void Read(const Json& json, const JsonPath& at, KeyStyle, bool& value) {
    if (!json.is_boolean()) {
        Fail(at, "a boolean");
    }
    value = json.get<bool>();
}

// Takes a value of any shape unchanged, so nothing is checked here.
void Read(const Json& json, const JsonPath&, KeyStyle, Json& value) {
    value = json;
}

// Fields are filled in place, so a failure partway leaves the record half read. ReadRoot keeps
// such a record from its caller.
template <Record R>
void Read(const Json& json, const JsonPath& at, KeyStyle style, R& record) {
    if (!json.is_object()) {
        Fail(at, "an object");
    }
    Reader reader(json, at, style);
    Fields<R>::Visit(reader, record);
}

template <class T>
void Read(const Json& json, const JsonPath& at, KeyStyle style, std::optional<T>& value) {
    // Read into a local first, so the optional stays as it was if the read throws. A present 0
    // gives an optional holding 0, while null is stopped in Reader::Field and leaves the default.
    T read{};
    Read(json, at, style, read);
    value = std::move(read);
}

template <class T>
void Read(const Json& json, const JsonPath& at, KeyStyle style, std::shared_ptr<T>& value) {
    // A new record is made and the pointer swapped, so other holders of the old record see no
    // change.
    auto read = std::make_shared<T>();
    Read(json, at, style, *read);
    value = std::move(read);
}

template <class T>
void Read(const Json& json, const JsonPath& at, KeyStyle style, std::vector<T>& values) {
    if (!json.is_array()) {
        Fail(at, "an array");
    }
    // The input replaces earlier contents; it is not appended to them.
    values.clear();
    values.reserve(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
        const JsonPath child{&at, {}, i, true};
        // Elements do not pass through Reader::Field, so a null inside an array of records is an
        // error, reported as in "tokens[0]: expected an object".
        Read(json[i], child, style, values.emplace_back());
    }
}

template <class T>
void Read(const Json& json, const JsonPath& at, KeyStyle style, Scripts::Common::OrderedMap<std::string, T>& values) {
    if (!json.is_object()) {
        Fail(at, "an object");
    }
    values.clear();
    values.reserve(json.size());
    // Goes through the members in input order, which is what carries that order into the map. The
    // member's key is both the map key and the path segment.
    for (const auto& [key, element] : json.items()) {
        const JsonPath child{&at, key};
        T read{};
        Read(element, child, style, read);
        values.insert_or_assign(key, std::move(read));
    }
}

// The root path has no parent, which is where Render stops. The record is returned only after a
// complete read; a throw discards it.
template <Record R>
R ReadRoot(const Json& json, KeyStyle style) {
    const JsonPath root;
    R record;
    Read(json, root, style, record);
    return record;
}

}  // namespace

nlohmann::ordered_json ToDocument(const MatchEntity& match) {
    return Write(match, KeyStyle::Document);
}

MatchEntity MatchFromDocument(const nlohmann::ordered_json& document) {
    return ReadRoot<MatchEntity>(document, KeyStyle::Document);
}

nlohmann::ordered_json ToDocument(const MatchPlayerEntity& player) {
    return Write(player, KeyStyle::Document);
}

MatchPlayerEntity PlayerFromDocument(const nlohmann::ordered_json& document) {
    return ReadRoot<MatchPlayerEntity>(document, KeyStyle::Document);
}

nlohmann::ordered_json ToReplayJson(const MatchEntity& match) {
    return Write(match, KeyStyle::Replay);
}

MatchEntity MatchFromReplayJson(const nlohmann::ordered_json& json) {
    return ReadRoot<MatchEntity>(json, KeyStyle::Replay);
}

// system_clock counts UTC, so no time-zone step is needed. The value is split into a calendar day
// and the time since that day's midnight.
std::string FormatUtcTimestamp(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto micros = floor<microseconds>(time);
    // Floor, unlike a truncating cast, keeps the time of day from going negative before 1970: one
    // microsecond before the epoch gives day -1 and prints 1969-12-31T23:59:59.999999Z.
    const auto days = floor<std::chrono::days>(micros);
    const year_month_day date{days};
    const hh_mm_ss clock{micros - days};
    // Zero padding keeps the columns fixed; 1 microsecond prints as .000001.
    return fmt::format("{0:04}-{1:02}-{2:02}T{3:02}:{4:02}:{5:02}.{6:06}Z", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                       clock.hours().count(), clock.minutes().count(), clock.seconds().count(),
                       clock.subseconds().count());
}

}  // namespace Whitmoor::Scripts::Match::Entities
