/*
 * Merges configured defaults with overrides kept in one store document. All reads that document on
 * each call and lays its values over a copy of the defaults, so nothing is cached here. Set checks
 * the name and value, then writes a single key under the version it read, trying again when
 * another writer got in first.
 */
#include "Server/Core/RemoteParameters.h"

#include "Server/Core/ApiError.h"
#include "Server/Core/JsonInput.h"

namespace Whitmoor::Server::Core {

using Store::StoreError;
using Store::StoreErrorCode;
using Store::WriteOp;

RemoteParameters::RemoteParameters(Store::IDocumentStore& store, Json defaults)
    : _store(store), _defaults(std::move(defaults)) {}

Json RemoteParameters::All() const {
    Json all = _defaults;
    auto doc = _store.Get(DocumentPath);
    if (doc.Exists && doc.Data.is_object()) {
        for (const auto& [name, value] : doc.Data.items()) {
            // A stored value that is not text is passed over, leaving any default in place.
            if (value.is_string()) {
                all[name] = value;
            }
        }
    }
    return all;
}

void RemoteParameters::Set(const std::string& name, const std::string& value) {
    bool validName = !name.empty() && name.size() <= 64;
    for (char c : name) {
        validName = validName &&
                    ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_');
    }
    if (!validName) {
        throw ApiError(ErrorStatus::InvalidArgument,
                       "A parameter name is 1 to 64 characters of A-Z, a-z, 0-9 or _");
    }
    // The result is dropped: a failure throws before anything is written, and the text itself is
    // what gets stored.
    JsonInput::Parse(value);  // a parameter must hold JSON; the client parses it
    // The document may not exist yet; create it, or update one key, whichever applies, retrying
    // when another instance wins the race.
    for (int attempt = 0; attempt < 16; ++attempt) {
        auto doc = _store.Get(DocumentPath);
        try {
            if (doc.Exists) {
                _store.Write(WriteOp{WriteOp::Kind::Update, DocumentPath, Json{{name, value}}, doc.Version});
            } else {
                _store.Write(WriteOp{WriteOp::Kind::Set, DocumentPath, Json{{name, value}}, doc.Version});
            }
            return;
        } catch (const StoreError& e) {
            // Both errors can mean that the document changed or appeared after the read, so the
            // next attempt reads it again.
            if (e.Code != StoreErrorCode::FailedPrecondition && e.Code != StoreErrorCode::AlreadyExists) {
                throw;
            }
        }
    }
    throw ApiError(ErrorStatus::Unavailable, "The parameters are being changed by someone else; try again");
}

}  // namespace Whitmoor::Server::Core
