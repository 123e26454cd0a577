#pragma once

#include <QString>

#include <memory>
#include <set>
#include <utility>

namespace zentrope {

// Runs one throw-away scan-shaped recognition of the synthetic text image for each pair of
// recognition language and face setting, one at a time on its own queue, so the first real
// scan finds the recogniser (and the face detector) ready.
class AutoRedactWarmUp {
public:
    AutoRedactWarmUp();
    ~AutoRedactWarmUp();

    // Main thread; returns at once. A pair asked for before, even one whose pass failed, runs
    // nothing.
    void prepare(const QString& language, bool detectsFaces);
    // For tests: the pairs asked for so far.
    const std::set<std::pair<QString, bool>>& requested() const { return requested_; }

private:
    struct Queue;
    std::set<std::pair<QString, bool>> requested_;
    std::unique_ptr<Queue> queue_;
};

} // namespace zentrope
