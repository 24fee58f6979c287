#pragma once
// Conversion between records and JSON documents by declared keys (DocumentKey.h): a declared key
// the document lacks (or holds as null) leaves the field at its default, document fields no key
// declares are ignored, and a server timestamp still pending (the {"$serverTimestamp":true}
// marker) reads as nothing. Values may be booleans, numbers, texts, untyped JSON (timestamps),
// optionals, shared pointers, lists, text-keyed maps and records, nested freely. A record with a
// conversion of its own specialises DocumentConverter<T> (the match record does). Wrong shapes
// throw ConversionError naming the key.

#include <cctype>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Scripts/Common/FirebaseWrappers/DocumentKey.h"
#include "Scripts/Common/OrderedMap.h"

namespace Whitmoor::Scripts::Common::FirebaseWrappers {

using Json = nlohmann::ordered_json;

class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const std::string& message) : std::runtime_error(message) {}
};

// Specialise with `static Json ToJson(const T&)` and `static T FromJson(const Json&, KeyMatch)`.
template <class T>
struct DocumentConverter;

// Both functions must return exactly these types; a specialisation whose results merely convert to
// them is not recognised.
template <class T>
concept HasDocumentConverter = requires(const T& value, const Json& json, KeyMatch match) {
    { DocumentConverter<T>::ToJson(value) } -> std::same_as<Json>;
    { DocumentConverter<T>::FromJson(json, match) } -> std::same_as<T>;
};

template <class T>
concept HasDocumentKeys = requires {
    T::DocumentKeys();
};

// The marker a write puts where the server's commit time belongs.
inline bool IsServerTimestampMarker(const Json& value) {
    // The contains test must come before the lookup, because operator[] on a const object requires
    // the key to exist. The size test keeps an ordinary object that happens to hold this key among
    // others from being taken for a marker.
    return value.is_object() && value.size() == 1 && value.contains("$serverTimestamp") &&
           value["$serverTimestamp"] == true;
}

// A copy with every pending server timestamp replaced by null.
inline Json WithoutPendingTimestamps(const Json& value) {
    // Tested before the general object branch, since a marker is itself an object and would
    // otherwise be copied as it is.
    if (IsServerTimestampMarker(value)) {
        return Json();
    }
    if (value.is_object()) {
        Json copy = Json::object();
        for (const auto& [key, item] : value.items()) {
            copy[key] = WithoutPendingTimestamps(item);
        }
        return copy;
    }
    if (value.is_array()) {
        Json copy = Json::array();
        for (const auto& item : value) {
            copy.push_back(WithoutPendingTimestamps(item));
        }
        return copy;
    }
    return value;
}

namespace Detail {

template <class T, template <class...> class Template>
struct IsSpecialization : std::false_type {};
template <template <class...> class Template, class... A>
struct IsSpecialization<Template<A...>, Template> : std::true_type {};

template <class T>
struct IsTextMap : std::false_type {};
template <class V, class C, class A>
struct IsTextMap<std::map<std::string, V, C, A>> : std::true_type {};
template <class V>
struct IsTextMap<Common::OrderedMap<std::string, V>> : std::true_type {};

// Types with an empty state of their own, which a null can be stored in. ReadKey uses this to
// decide whether a null overwrites the field.
template <class T>
constexpr bool IsNullable = std::is_same_v<T, Json> || IsSpecialization<T, std::optional>::value ||
                            IsSpecialization<T, std::shared_ptr>::value;

// The casts to unsigned char are needed because std::tolower is undefined for negative values
// other than EOF, which a plain char can hold for non-ASCII bytes.
inline bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// An empty path means the top-level value, which is reported as "document".
[[noreturn]] inline void Fail(std::string_view where, std::string_view expected) {
    throw ConversionError(std::string(where.empty() ? "document" : where) + ": expected " +
                          std::string(expected));
}

// Adds a key to the path: "players" and "name" give "players.name", while an empty path gives just
// "name".
inline std::string Join(std::string_view where, std::string_view key) {
    return where.empty() ? std::string(key) : std::string(where) + "." + std::string(key);
}

}  // namespace Detail

namespace Detail {

template <class T>
struct MapValue;
template <class V, class C, class A>
struct MapValue<std::map<std::string, V, C, A>> {
    using Type = V;
};
template <class V>
struct MapValue<Common::OrderedMap<std::string, V>> {
    using Type = V;
};

}  // namespace Detail

// Whether values of T can be converted (the list above).
template <class T>
constexpr bool IsDocumentValue() {
    using V = std::remove_cv_t<T>;
    // Containers are judged by what they hold, so a list of optional numbers passes and a list of
    // some undeclared type does not. This lets the static_asserts below reject a type at compile
    // time with a readable message.
    if constexpr (std::is_same_v<V, Json> || std::is_arithmetic_v<V> || std::is_same_v<V, std::string>) {
        return true;
    } else if constexpr (Detail::IsSpecialization<V, std::optional>::value ||
                         Detail::IsSpecialization<V, std::vector>::value) {
        return IsDocumentValue<typename V::value_type>();
    } else if constexpr (Detail::IsSpecialization<V, std::shared_ptr>::value) {
        return IsDocumentValue<typename V::element_type>();
    } else if constexpr (Detail::IsTextMap<V>::value) {
        return IsDocumentValue<typename Detail::MapValue<V>::Type>();
    } else {
        return HasDocumentConverter<V> || HasDocumentKeys<V>;
    }
}

// Declared ahead because the record helpers below call these two functions, which in turn call the
// helpers for nested records.
template <class T>
Json ToDocumentValue(const T& value);

template <class T>
void FromDocumentValue(const Json& json, T& out, KeyMatch match, std::string_view where);

namespace Detail {

template <class Record>
Json WriteRecord(const Record& record) {
    Json json = Json::object();
    // The fold runs left to right and the JSON type keeps insertion order, so fields are written
    // in the order DocumentKeys lists them. Empty optionals and pointers are written as null, not
    // left out.
    std::apply(
        [&](const auto&... key) {
            ((json[std::string(key.Name)] = ToDocumentValue(record.*(key.Member))), ...);
        },
        Record::DocumentKeys());
    return json;
}

// Returns a pointer into the given object, valid only while that object lives unchanged, or null
// when the key is absent. Without regard to case, the first match in document order wins, so of
// "ID" and "id" the earlier one is read.
inline const Json* FindKey(const Json& object, std::string_view name, KeyMatch match) {
    if (match == KeyMatch::Exact) {
        auto it = object.find(std::string(name));
        return it == object.end() ? nullptr : &*it;
    }
    for (const auto& [key, value] : object.items()) {
        if (SameIgnoringCase(key, name)) {
            return &value;
        }
    }
    return nullptr;
}

// An absent key leaves the field as the record's own initialiser set it. A null or a pending
// timestamp also does so for plain types, but empties a nullable field: an optional that starts at
// 5 stays 5 when the key is absent and becomes empty when it is null.
template <class Record, class Value>
void ReadKey(const Json& object, Record& record, const DocumentKey<Record, Value>& key, KeyMatch match,
             std::string_view where) {
    const Json* value = FindKey(object, key.Name, match);
    if (value == nullptr) {
        return;
    }
    if (value->is_null() || IsServerTimestampMarker(*value)) {
        if constexpr (IsNullable<Value>) {
            record.*(key.Member) = Value{};
        }
        return;
    }
    FromDocumentValue(*value, record.*(key.Member), match, Join(where, key.Name));
}

// Starts from a value-initialised record, so fields that no key fills keep their defaults. The
// keys are read in declared order, and the first one that fails ends the conversion by throwing.
template <class Record>
Record ReadRecord(const Json& json, KeyMatch match, std::string_view where) {
    if (!json.is_object()) {
        Fail(where, "an object");
    }
    Record record{};
    std::apply([&](const auto&... key) { (ReadKey(json, record, key, match, where), ...); },
               Record::DocumentKeys());
    return record;
}

}  // namespace Detail

// The order of the branches matters: a type with its own DocumentConverter uses it even if it also
// declares keys, and key-based writing is the last resort.
template <class T>
Json ToDocumentValue(const T& value) {
    static_assert(IsDocumentValue<T>(), "The type has no document keys and no DocumentConverter");
    if constexpr (std::is_same_v<T, Json>) {
        return value;
    } else if constexpr (std::is_same_v<T, bool> || std::is_arithmetic_v<T> ||
                         std::is_same_v<T, std::string>) {
        return Json(value);
    } else if constexpr (Detail::IsSpecialization<T, std::optional>::value) {
        return value ? ToDocumentValue(*value) : Json();
    } else if constexpr (Detail::IsSpecialization<T, std::shared_ptr>::value) {
        return value ? ToDocumentValue(*value) : Json();
    } else if constexpr (Detail::IsSpecialization<T, std::vector>::value) {
        Json list = Json::array();
        for (const auto& item : value) {
            list.push_back(ToDocumentValue(item));
        }
        return list;
    } else if constexpr (Detail::IsTextMap<T>::value) {
        Json map = Json::object();
        for (const auto& [key, item] : value) {
            map[key] = ToDocumentValue(item);
        }
        return map;
    } else if constexpr (HasDocumentConverter<T>) {
        return DocumentConverter<T>::ToJson(value);
    } else {
        return Detail::WriteRecord(value);
    }
}

// Assigns to out as the last step of each branch, so when a nested value throws, out keeps what it
// held before.
template <class T>
void FromDocumentValue(const Json& json, T& out, KeyMatch match, std::string_view where) {
    static_assert(IsDocumentValue<T>(), "The type has no document keys and no DocumentConverter");
    if constexpr (std::is_same_v<T, Json>) {
        out = WithoutPendingTimestamps(json);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!json.is_boolean()) {
            Detail::Fail(where, "a boolean");
        }
        out = json.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        // Unsigned must be tested first, because the library also reports unsigned numbers as
        // integers and values above the signed 64-bit maximum would not survive a signed read. The
        // range check refuses narrowing: 300 does not fit an 8-bit field, and -1 does not fit an
        // unsigned one.
        if (json.is_number_unsigned()) {
            const auto number = json.get<std::uint64_t>();
            if (!std::in_range<T>(number)) {
                Detail::Fail(where, "an integer in range");
            }
            out = static_cast<T>(number);
        } else if (json.is_number_integer()) {
            const auto number = json.get<std::int64_t>();
            if (!std::in_range<T>(number)) {
                Detail::Fail(where, "an integer in range");
            }
            out = static_cast<T>(number);
        } else if (json.is_number_float() && std::floor(json.get<double>()) == json.get<double>() &&
                   std::abs(json.get<double>()) < 9.0e15) {
            // Whole numbers written as floats are accepted, so 5.0 reads as 5 while 5.5 fails. The
            // limit stays below 2^53, about 9.007e15, up to which a double holds each whole number
            // exactly.
            out = static_cast<T>(json.get<double>());
        } else {
            Detail::Fail(where, "an integer");
        }
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!json.is_number()) {
            Detail::Fail(where, "a number");
        }
        out = json.get<T>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!json.is_string()) {
            Detail::Fail(where, "a text");
        }
        out = json.get<std::string>();
    } else if constexpr (Detail::IsSpecialization<T, std::optional>::value) {
        // ReadKey already filters these for record fields, but list items, map values and
        // top-level values arrive here directly.
        if (json.is_null() || IsServerTimestampMarker(json)) {
            out.reset();
            return;
        }
        // The inner value must be default-constructible, since it is built first and then filled.
        typename T::value_type value{};
        FromDocumentValue(json, value, match, where);
        out = std::move(value);
    } else if constexpr (Detail::IsSpecialization<T, std::shared_ptr>::value) {
        if (json.is_null() || IsServerTimestampMarker(json)) {
            out.reset();
            return;
        }
        // Constness is stripped so that a pointer to a const record can be filled before it is
        // handed over.
        auto value = std::make_shared<std::remove_const_t<typename T::element_type>>();
        FromDocumentValue(json, *value, match, where);
        out = std::move(value);
    } else if constexpr (Detail::IsSpecialization<T, std::vector>::value) {
        if (!json.is_array()) {
            Detail::Fail(where, "a list");
        }
        T list;
        list.reserve(json.size());
        for (std::size_t i = 0; i < json.size(); ++i) {
            typename T::value_type item{};
            // The index goes into the path, so a bad third item under "players" is reported as
            // "players[2]".
            FromDocumentValue(json[i], item, match, std::string(where) + "[" + std::to_string(i) + "]");
            list.push_back(std::move(item));
        }
        out = std::move(list);
    } else if constexpr (Detail::IsTextMap<T>::value) {
        if (!json.is_object()) {
            Detail::Fail(where, "a map");
        }
        T map;
        for (const auto& [key, item] : json.items()) {
            typename Detail::MapValue<T>::Type value{};
            FromDocumentValue(item, value, match, Detail::Join(where, key));
            // If the text repeats a key in a way that survives parsing, the later entry replaces
            // the earlier one.
            map.insert_or_assign(key, std::move(value));
        }
        out = std::move(map);
    } else if constexpr (HasDocumentConverter<T>) {
        // The converter receives no path, so a message it composes itself cannot include the outer
        // keys.
        out = DocumentConverter<T>::FromJson(json, match);
    } else {
        out = Detail::ReadRecord<T>(json, match, where);
    }
}

// A record (or any convertible value) as a document or document value.
template <class T>
Json ToDocument(const T& value) {
    return ToDocumentValue(value);
}

// T must be default-constructible. Keys match exactly unless the caller asks otherwise, and the
// empty path marks the top level.
template <class T>
T FromDocument(const Json& json, KeyMatch match = KeyMatch::Exact) {
    T value{};
    FromDocumentValue(json, value, match, "");
    return value;
}

// A function reply or remote parameter: one JSON text, members matched without regard to case.
// Throws ConversionError when the text is not JSON or has the wrong shape.
template <class T>
T ParseReply(const std::string& text) {
    // With exceptions turned off, the parser returns a discarded value for bad text, which is then
    // turned into this header's own error type.
    Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        // Long replies are cut to their first 80 characters to keep the message short.
        throw ConversionError("The reply is not JSON: " +
                              (text.size() > 80 ? text.substr(0, 80) + "..." : text));
    }
    return FromDocument<T>(json, KeyMatch::IgnoreCase);
}

}  // namespace Whitmoor::Scripts::Common::FirebaseWrappers

// The match record brings a conversion of its own; every user of the wrappers sees it.
#include "Scripts/Common/FirebaseWrappers/MatchDocumentConverter.h"
