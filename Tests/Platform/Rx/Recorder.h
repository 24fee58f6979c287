/*
 * Gives tests a ready-made observer that stores what it hears in plain, comparable fields.
 */
#pragma once
// Collects what a stream sends, for assertions.

#include <exception>
#include <string>
#include <vector>

#include "Platform/Rx/Errors.h"
#include "Platform/Rx/Observer.h"

namespace Whitmoor::Platform::Rx::Testing {

template <class T>
struct Recorder {
    std::vector<T> values;
    std::vector<std::string> errors;
    int completions = 0;

    // The callbacks hold this, so the recorder must stay in place and outlive the subscription.
    // Errors are kept as message text to allow comparison.
    Observer<T> Observe() {
        return Observer<T>{[this](const T& value) { values.push_back(value); },
                           [this](std::exception_ptr error) { errors.push_back(ErrorMessage(error)); },
                           [this] { ++completions; }};
    }
    bool Ended() const { return completions + static_cast<int>(errors.size()) > 0; }
};

}  // namespace Whitmoor::Platform::Rx::Testing
