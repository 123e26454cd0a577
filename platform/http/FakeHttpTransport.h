/*
 * Stands in for the network in tests: post() stores the request with its completion and returns at
 * once, and answer() later completes the stored requests in posting order. A cancel flag shared
 * between the stored entry and the returned call links the two.
 */
#pragma once

#include "HttpTransport.h"

#include <vector>

namespace zentrope::platform {

// Keeps every request; a test answers them when it likes.
class FakeHttpTransport final : public HttpTransport {
public:
    struct Pending {
        HttpRequest request;
        std::function<void(HttpResult)> completion;
        std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);
    };

    std::shared_ptr<HttpCall> post(const HttpRequest& request, std::function<void(HttpResult)> completion) override {
        requests.push_back({request, std::move(completion)});
        return std::make_shared<Call>(requests.back().cancelled);
    }

    // Answers the oldest unanswered request unless it was cancelled.
    void answer(HttpResult result) {
        // A cancelled request still uses up its turn, so the result passed for it is dropped.
        const Pending& pending = requests.at(answered++);
        if (*pending.cancelled) return;
        // Copied because the completion may post again, which can reallocate the vector and leave
        // pending dangling.
        auto completion = pending.completion;
        completion(std::move(result));
    }

    std::vector<Pending> requests;
    std::size_t answered = 0;

private:
    class Call final : public HttpCall {
    public:
        explicit Call(std::shared_ptr<bool> cancelled) : cancelled_(std::move(cancelled)) {}
        void cancel() override { *cancelled_ = true; }

    private:
        std::shared_ptr<bool> cancelled_;
    };
};

} // namespace zentrope::platform
