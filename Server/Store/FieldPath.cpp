/*
 * Splits a dotted path into checked segments once, then walks a JSON value along them. Find only
 * looks and answers nullptr where the walk ends early, while Assign builds the maps that are
 * missing on the way.
 */
#include "Server/Store/FieldPath.h"

#include <fmt/format.h>

#include <utility>

#include "Server/Store/DocumentPath.h"
#include "Server/Store/ErrorText.h"

namespace Whitmoor::Server::Store {

FieldPath FieldPath::Parse(const std::string& text) {
    FieldPath path;
    path._text = text;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        std::string segment = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // An empty text, a leading or trailing dot and "a..b" each yield an empty segment, which
        // is refused here, as is a 33rd segment.
        if (!DocumentPath::IsValidSegment(segment) || path._segments.size() == MaxSegments) {
            throw StoreError(StoreErrorCode::InvalidArgument,
                             fmt::format("invalid field path \"{}\"", PrintableForError(text)));
        }
        path._segments.push_back(std::move(segment));
        if (dot == std::string::npos) {
            return path;
        }
        start = dot + 1;
    }
}

const Json* FieldPath::Find(const Json& data) const {
    const Json* at = &data;
    for (const auto& segment : _segments) {
        if (!at->is_object()) {
            return nullptr;
        }
        const auto found = at->find(segment);
        if (found == at->end()) {
            return nullptr;
        }
        at = &*found;
    }
    return at;
}

void FieldPath::Assign(Json& data, Json value) const {
    Json* at = &data;
    for (std::size_t i = 0; i < _segments.size(); ++i) {
        // An existing null is not a map either and stops the walk. Once a segment is missing,
        // everything below it is newly made, so this throw comes before anything was added and
        // leaves data unchanged.
        if (!at->is_object()) {
            throw StoreError(
                StoreErrorCode::InvalidArgument,
                fmt::format("field path \"{}\" passes through a value that is not a map", _text));
        }
        const bool missing = at->find(_segments[i]) == at->end();
        at = &(*at)[_segments[i]];
        if (missing && i + 1 < _segments.size()) {
            *at = Json::object();
        }
    }
    *at = std::move(value);
}

}  // namespace Whitmoor::Server::Store
