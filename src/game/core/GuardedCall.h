#pragma once
// A call the game keeps going through when it throws: the exception is
// caught, its text logged as a warning naming the object and the call it
// came from, and the caller goes on as if the call had done nothing. A call
// that keeps throwing the same text is logged once; a new text is logged
// again. Nothing is built unless something is thrown.
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "engine/runtime/Component.h"
#include "engine/runtime/ComponentType.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Log.h"

class GuardedCall {
public:
    // `what` names the call in the log line ("calling visitors").
    explicit GuardedCall(const char* what) : what_(what) {}

    // Runs `call`; false when it threw.
    template <class F>
    bool Run(const engine::Component& from, F&& call) {
        try {
            std::forward<F>(call)();
            return true;
        } catch (const std::exception& e) {
            Report(from, e.what());
        } catch (...) {
            Report(from, "an exception that is not a std::exception");
        }
        return false;
    }

private:
    void Report(const engine::Component& from, std::string_view text) {
        if (reported_ && text == lastText_) return;
        reported_ = true;
        lastText_.assign(text);
        engine::Log::Warning(from.Type().name + " on '" + from.GetGameObject().Name() + "': " + what_ +
                             " failed and is tried again later: " + lastText_);
    }

    const char* what_;
    std::string lastText_;
    bool reported_ = false;
};
