/*
 * Builds the update, delete and reachability parts of the document operations. Update and
 * DeleteOne only describe the work: the header's Operation fetches the configured client at each
 * subscription, runs the start step given here and turns the acknowledgement into true. Problems
 * found in a start step are thrown, so they reach the subscriber the same way as other failures.
 */
#include "Scripts/Common/FirebaseWrappers/FirebaseFirestoreClient.h"

#include "Platform/Backend/NetworkReachability.h"
#include "Scripts/Common/FirebaseWrappers/FirebaseAppConfigurator.h"
#include "Scripts/Common/FirebaseWrappers/FirebaseException.h"

namespace Whitmoor::Scripts::Common::FirebaseWrappers {

using Platform::Backend::BackendClient;
using Platform::Backend::Completion;
using Platform::Backend::WriteAck;

std::shared_ptr<BackendClient> FirebaseFirestoreClient::FireStore() {
    return FirebaseAppConfigurator::Instance().Firestore();
}

CollectionReference FirebaseFirestoreClient::GetCollectionRef(const std::string& collectionName) {
    return CollectionReference(collectionName);
}

// Logs here because Operation passes this error straight to the subscriber. CheckDocument does not
// log, since its error is thrown inside Operation, whose catch block does that.
std::exception_ptr FirebaseFirestoreClient::Refuse(const std::string& message) {
    FailureHandling::LogError(message);
    return std::make_exception_ptr(FirebaseException(message, nullptr));
}

std::exception_ptr FirebaseFirestoreClient::CheckDocument(const DocumentReference& document) {
    if (document.IsValid()) {
        return nullptr;
    }
    return std::make_exception_ptr(FirebaseException(
        "Invalid document address \"" + document.Path() + "\": the id must be one path segment", nullptr));
}

Platform::Rx::Observable<bool> FirebaseFirestoreClient::Update(const std::string& collectionName,
                                                               const std::string& documentId,
                                                               const FieldUpdates& updates) {
    return Update(DocumentReference(collectionName, documentId), updates);
}

Platform::Rx::Observable<bool> FirebaseFirestoreClient::Update(const DocumentReference& document,
                                                               const FieldUpdates& updates) {
    // The updates become JSON once, when Update is called, so each subscription sends the same
    // data whatever the caller later does with its own copy. An exception from the conversion
    // leaves Update itself instead of arriving through OnError.
    return Operation<WriteAck, bool>(
        [document, updates = ToJsonObject(updates)](BackendClient& client, Completion<WriteAck> done) {
            if (auto invalid = CheckDocument(document)) {
                std::rethrow_exception(invalid);
            }
            client.UpdateDocument(document.Path(), updates, std::move(done));
        },
        [](const WriteAck&) { return true; });
}

Platform::Rx::Observable<bool> FirebaseFirestoreClient::DeleteOne(const std::string& collectionName,
                                                                  const std::string& documentId) {
    const DocumentReference document(collectionName, documentId);
    return Operation<WriteAck, bool>(
        [document](BackendClient& client, Completion<WriteAck> done) {
            // Throwing skips the request, and done is never called; Operation catches the error
            // and delivers it on the main thread.
            if (auto invalid = CheckDocument(document)) {
                std::rethrow_exception(invalid);
            }
            client.DeleteDocument(document.Path(), std::move(done));
        },
        [](const WriteAck&) { return true; });
}

bool FirebaseFirestoreClient::IsReachable() {
    // Before configuration the default client stands in; with neither, the server address from the
    // settings is probed directly.
    if (auto client = FireStore() ? FireStore() : BackendClient::Default()) {
        return client->IsReachable();
    }
    try {
        return Platform::Backend::NetworkReachability::IsReachable(
            Platform::Backend::ServerAddress::Parse(Platform::Backend::BackendSettings::Load().ServerUrl));
    } catch (const std::exception&) {
        // Reached when loading the settings, parsing their address or the probe itself throws; it
        // tries once more with the built-in default address, and an exception from this attempt
        // goes to the caller.
        return Platform::Backend::NetworkReachability::IsReachable(
            Platform::Backend::ServerAddress::Parse(Platform::Backend::BackendSettings().ServerUrl));
    }
}

}  // namespace Whitmoor::Scripts::Common::FirebaseWrappers
