/*
 * Replaces real input in tests: actions are appended to one event list, so their order across
 * kinds can be checked, and queries are answered from public fields that a test sets. Warps,
 * motions and activations also update those fields, so later queries agree with them.
 */
#pragma once

#include "Input.h"

#include <functional>
#include <vector>

namespace zentrope::platform {

// Input that records what it is asked to do. `onWheel` lets a test move its fake view.
class FakeInput final : public Input {
public:
    struct Event {
        enum class Kind { warp, motion, wheel, activation, click, paste };
        Kind kind;
        QPoint location{};
        int clicks = 0;
        std::int64_t processID = 0;
        // Lets a test compare recorded events with expected ones, all fields included.
        friend bool operator==(const Event&, const Event&) = default;
    };

    std::optional<QPoint> pointerLocation() override { return pointer; }
    bool warpPointer(QPoint location) override {
        events.push_back({Event::Kind::warp, location});
        pointer = location;
        return true;
    }
    bool postPointerMotion(QPoint location) override {
        events.push_back({Event::Kind::motion, location});
        pointer = location;
        return true;
    }
    bool postWheelClicks(int clicks) override {
        // Recorded at the current pointer, or at (0, 0) when the pointer is unknown. The event and
        // onWheel happen even if postsWheel is false; only the return value reports failure.
        events.push_back({Event::Kind::wheel, pointer.value_or(QPoint()), clicks});
        if (onWheel) onWheel(clicks);
        return postsWheel;
    }
    bool click(QPoint location) override {
        // The pointer field stays as it was, since a click puts the pointer back.
        events.push_back({Event::Kind::click, location});
        if (onClick) onClick(location);
        return true;
    }
    bool canPostKeys() override { return postsKeys; }
    bool postPasteKey(PasteKey key = PasteKey::controlV) override {
        events.push_back({Event::Kind::paste});
        // The event does not carry the key, so it is kept here, one entry for each paste event.
        pasteKeys.push_back(key);
        return postsKeys;
    }
    bool isProcessRunning(std::int64_t processID) override { return processID == runningProcess; }
    bool isApplicationActive(std::int64_t processID) override { return processID == activeProcess; }
    bool activateApplication(std::int64_t processID) override {
        events.push_back({Event::Kind::activation, {}, 0, processID});
        activeProcess = processID;
        return true;
    }

    std::vector<Event> events;
    std::vector<PasteKey> pasteKeys;
    std::optional<QPoint> pointer = QPoint(0, 0);
    std::int64_t runningProcess = 0;
    std::int64_t activeProcess = 0;
    bool postsWheel = true;
    bool postsKeys = true;
    std::function<void(int clicks)> onWheel;
    std::function<void(QPoint)> onClick;
};

} // namespace zentrope::platform
