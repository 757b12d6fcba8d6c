#pragma once
// Calls whose failure must not leave the caller: listeners, hooks, posted work, screen passes.
// Errors of outside code are logged and the frame goes on (the engine's error policy); only the
// failing call is lost.
#include <concepts>
#include <exception>
#include <string>
#include <utility>

#include "engine/Debug.h"

namespace engine {

/// Runs call() and keeps any exception from leaving it: when it throws, onFailure gets the
/// exception's text (a std::exception) or nullptr (anything else). True when the call returned.
template <class Call, class OnFailure>
requires std::invocable<Call&> && std::invocable<OnFailure&, const char*>
bool CallGuarded(Call&& call, OnFailure&& onFailure) {
    try {
        call();
        return true;
    } catch (const std::exception& e) {
        onFailure(e.what());
    } catch (...) {
        onFailure(nullptr);
    }
    return false;
}

/// The same with the usual report: the error "<what> failed: <text>", or "<what> failed".
template <class Call>
requires std::invocable<Call&>
bool CallGuarded(const std::string& what, Call&& call) {
    return CallGuarded(std::forward<Call>(call), [&what](const char* text) {
        Debug::LogError(text ? what + " failed: " + text : what + " failed");
    });
}

}  // namespace engine
