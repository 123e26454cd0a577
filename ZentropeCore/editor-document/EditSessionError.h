#pragma once

#include <QString>

#include <cstdint>

namespace zentrope {

// Why another capture could not be stacked into the session.
struct EditSessionError {
    enum class Kind { compositionTooLarge, compositionAllocationFailed };

    Kind kind = Kind::compositionAllocationFailed;
    // The would-be canvas size, for compositionTooLarge.
    std::int64_t width = 0;
    std::int64_t height = 0;

    static EditSessionError compositionTooLarge(std::int64_t width, std::int64_t height) {
        return {Kind::compositionTooLarge, width, height};
    }
    static EditSessionError compositionAllocationFailed() { return {Kind::compositionAllocationFailed, 0, 0}; }

    // The localised description shown to the user.
    QString message() const;

    friend bool operator==(const EditSessionError&, const EditSessionError&) = default;
};

} // namespace zentrope
