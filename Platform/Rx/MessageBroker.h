#pragma once
// The process-wide message bus: one stream per message type. Publish delivers to the receivers
// subscribed at that moment, in subscription order: synchronously, unless another thread is
// delivering a message of the same type, which then delivers this one after its own (see
// SubjectCore). Safe to use from any thread; receivers that touch views observe on the main thread.

#include <memory>
#include <mutex>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "Platform/Rx/Observable.h"
#include "Platform/Rx/Subject.h"

namespace Whitmoor::Platform::Rx {

class MessageBroker {
public:
    MessageBroker() = default;
    MessageBroker(const MessageBroker&) = delete;
    MessageBroker& operator=(const MessageBroker&) = delete;

    // The bus every scene shares; it lives for the whole process.
    static MessageBroker& Default();

    template <class T>
    void Publish(const T& message) {
        SubjectFor<T>().OnNext(message);
    }

    template <class T>
    Observable<T> Receive() {
        return SubjectFor<T>().AsObservable();
    }

private:
    template <class T>
    Subject<T> SubjectFor() {
        std::lock_guard lock(_mutex);
        auto& slot = _subjects[std::type_index(typeid(T))];
        if (!slot) {
            slot = std::make_shared<Subject<T>>();
        }
        return *std::static_pointer_cast<Subject<T>>(slot);
    }

    std::mutex _mutex;
    std::unordered_map<std::type_index, std::shared_ptr<void>> _subjects;
};

}  // namespace Whitmoor::Platform::Rx
