#pragma once
// Document operations as cold sequences: nothing is sent until a subscriber attaches, and each
// subscription sends the request anew (so a caller's Retry re-sends it). Ending a subscription
// does not cancel a request already sent. Results and errors are delivered on the main thread;
// every failure is logged, and the error carries the failure's message with the failure as its
// cause. Documents convert by their records' declared keys. Needs a successful
// FirebaseAppConfigurator::Reset first.

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Backend/BackendClient.h"
#include "Platform/Backend/BackendResult.h"
#include "Platform/Backend/DocumentTypes.h"
#include "Platform/Rx/Observable.h"
#include "Scripts/Common/FirebaseWrappers/CollectionReference.h"
#include "Scripts/Common/FirebaseWrappers/DocumentConverter.h"
#include "Scripts/Common/FirebaseWrappers/DocumentReference.h"
#include "Scripts/Common/FirebaseWrappers/FailureHandling.h"
#include "Scripts/Common/FirebaseWrappers/FieldValue.h"
#include "Scripts/Common/FirebaseWrappers/FirebaseThreads.h"
#include "Scripts/Common/FirebaseWrappers/Query.h"

namespace Whitmoor::Scripts::Common::FirebaseWrappers {

class FirebaseFirestoreClient {
public:
    // The database handle the configurator holds; null before configuration.
    static std::shared_ptr<Platform::Backend::BackendClient> FireStore();
    static CollectionReference GetCollectionRef(const std::string& collectionName);

    // The first result, or nothing when the query has none; then completes.
    template <class T>
    static Platform::Rx::Observable<std::optional<T>> GetOne(const Query& query);
    // Every result in result order (empty when none); then completes.
    template <class T>
    static Platform::Rx::Observable<std::vector<T>> GetList(const Query& query);
    // The document, or nothing when it does not exist; then completes.
    template <class T>
    static Platform::Rx::Observable<std::optional<T>> GetOne(const std::string& path,
                                                             const std::string& documentId);
    // Replaces the whole document; emits the same data.
    template <class T>
    static Platform::Rx::Observable<T> Set(const std::string& collectionName, const std::string& documentId,
                                           const T& data);
    // A new document with an id made by the backend (not reported); emits the same data.
    template <class T>
    static Platform::Rx::Observable<T> Add(const std::string& collectionName, const T& data);
    // A field-path update; fails with the backend's error when the document does not exist.
    static Platform::Rx::Observable<bool> Update(const std::string& collectionName,
                                                 const std::string& documentId, const FieldUpdates& updates);
    static Platform::Rx::Observable<bool> Update(const DocumentReference& document,
                                                 const FieldUpdates& updates);
    static Platform::Rx::Observable<bool> DeleteOne(const std::string& collectionName,
                                                    const std::string& documentId);
    // Whether the device reports any network reachability.
    static bool IsReachable();

private:
    template <class R, class T, class Start, class Convert>
    static Platform::Rx::Observable<T> Operation(Start start, Convert convert);
    // The error of an operation that cannot start (logged).
    static std::exception_ptr Refuse(const std::string& message);
    static std::exception_ptr CheckDocument(const DocumentReference& document);
};

template <class R, class T, class Start, class Convert>
Platform::Rx::Observable<T> FirebaseFirestoreClient::Operation(Start start, Convert convert) {
    return Platform::Rx::Observable<T>([start, convert](const Platform::Rx::Subscriber<T>& down) {
        auto client = FireStore();
        std::exception_ptr refused;
        if (!client) {
            refused = Refuse(
                "The document database is not configured: FirebaseAppConfigurator.Reset() must succeed "
                "first");
        }
        if (!refused) {
            try {
                start(*client,
                      Platform::Backend::Completion<R>(
                          [down, convert](Platform::Backend::BackendResult<R> result) {
                              FirebaseThreads::MainThread().Schedule([down, convert, result] {
                                  if (!result.Ok()) {
                                      down.OnError(FailureHandling::Operation(result.Error()));
                                      return;
                                  }
                                  std::optional<T> value;
                                  try {
                                      value.emplace(convert(result.Value()));
                                  } catch (...) {
                                      down.OnError(FailureHandling::Logged(std::current_exception()));
                                      return;
                                  }
                                  down.OnNext(*value);
                                  down.OnCompleted();
                              });
                          }));
            } catch (...) {
                refused = FailureHandling::Logged(std::current_exception());
            }
        }
        if (refused) {
            FirebaseThreads::MainThread().Schedule([down, refused] { down.OnError(refused); });
        }
        return Platform::Rx::Disposable();
    });
}

template <class T>
Platform::Rx::Observable<std::optional<T>> FirebaseFirestoreClient::GetOne(const Query& query) {
    auto request = query.Request();
    if (!request.Limit) {
        request.Limit = 1;  // only the first is wanted
    }
    return Operation<std::vector<Platform::Backend::QueryDocument>, std::optional<T>>(
        [request](Platform::Backend::BackendClient& client,
                  Platform::Backend::Completion<std::vector<Platform::Backend::QueryDocument>> done) {
            client.RunQuery(request, std::move(done));
        },
        [](const std::vector<Platform::Backend::QueryDocument>& documents) -> std::optional<T> {
            if (documents.empty()) {
                return std::nullopt;
            }
            return FromDocument<T>(documents.front().Data);
        });
}

template <class T>
Platform::Rx::Observable<std::vector<T>> FirebaseFirestoreClient::GetList(const Query& query) {
    return Operation<std::vector<Platform::Backend::QueryDocument>, std::vector<T>>(
        [request = query.Request()](
            Platform::Backend::BackendClient& client,
            Platform::Backend::Completion<std::vector<Platform::Backend::QueryDocument>> done) {
            client.RunQuery(request, std::move(done));
        },
        [](const std::vector<Platform::Backend::QueryDocument>& documents) {
            std::vector<T> records;
            records.reserve(documents.size());
            for (const auto& document : documents) {
                records.push_back(FromDocument<T>(document.Data));
            }
            return records;
        });
}

template <class T>
Platform::Rx::Observable<std::optional<T>> FirebaseFirestoreClient::GetOne(const std::string& path,
                                                                           const std::string& documentId) {
    const DocumentReference document(path, documentId);
    return Operation<Platform::Backend::DocumentSnapshot, std::optional<T>>(
        [document](Platform::Backend::BackendClient& client,
                   Platform::Backend::Completion<Platform::Backend::DocumentSnapshot> done) {
            if (auto invalid = CheckDocument(document)) {
                std::rethrow_exception(invalid);
            }
            client.GetDocument(document.Path(), std::move(done));
        },
        [](const Platform::Backend::DocumentSnapshot& snapshot) -> std::optional<T> {
            if (!snapshot.Exists) {
                return std::nullopt;
            }
            return FromDocument<T>(snapshot.Data);
        });
}

template <class T>
Platform::Rx::Observable<T> FirebaseFirestoreClient::Set(const std::string& collectionName,
                                                         const std::string& documentId, const T& data) {
    const DocumentReference document(collectionName, documentId);
    return Operation<Platform::Backend::WriteAck, T>(
        [document, data](Platform::Backend::BackendClient& client,
                         Platform::Backend::Completion<Platform::Backend::WriteAck> done) {
            if (auto invalid = CheckDocument(document)) {
                std::rethrow_exception(invalid);
            }
            client.SetDocument(document.Path(), ToDocument(data), std::move(done));
        },
        [data](const Platform::Backend::WriteAck&) { return data; });
}

template <class T>
Platform::Rx::Observable<T> FirebaseFirestoreClient::Add(const std::string& collectionName, const T& data) {
    return Operation<Platform::Backend::WriteAck, T>(
        [collectionName, data](Platform::Backend::BackendClient& client,
                               Platform::Backend::Completion<Platform::Backend::WriteAck> done) {
            client.AddDocument(collectionName, ToDocument(data), std::move(done));
        },
        [data](const Platform::Backend::WriteAck&) { return data; });
}

}  // namespace Whitmoor::Scripts::Common::FirebaseWrappers
