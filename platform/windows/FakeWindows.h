#pragma once

#include "Windows.h"

#include <QPointer>
#include <QWindow>

#include <vector>

namespace zentrope::platform {

// Windows for tests: records what was asked of which window; the compositing state is set
// by the test, which sees the change notice as the desktop would send it.
class FakeWindows final : public Windows {
public:
    std::vector<QPointer<QWindow>> floating;
    std::vector<QPointer<QWindow>> keptAbove;
    std::vector<QPointer<QWindow>> activated;
    std::vector<QPointer<QWindow>> moved;
    std::vector<std::pair<QPointer<QWindow>, Qt::Edges>> resized;

    void makeFloating(QWindow* window) override { floating.emplace_back(window); }
    void keepAbove(QWindow* window) override { keptAbove.emplace_back(window); }
    void activate(QWindow* window) override { activated.emplace_back(window); }
    void beginMove(QWindow* window) override { moved.emplace_back(window); }
    void beginResize(QWindow* window, Qt::Edges edges) override { resized.emplace_back(window, edges); }
    void keepAspect(QWindow*, QSize ratio) override { aspect = ratio; }
    QSize aspect;

    bool compositingManagerRuns() const override { return compositing_; }
    bool activeWindowIsOurs() const override { return activeIsOurs; }
    bool activeIsOurs = true;
    void setCompositingManagerRuns(bool runs) {
        if (runs == compositing_) return;
        compositing_ = runs;
        emit compositingChanged(runs);
    }

private:
    bool compositing_ = true;
};

} // namespace zentrope::platform
