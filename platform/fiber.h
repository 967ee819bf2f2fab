// A fiber: a function run on a stack of its own, on the thread that resumes it,
// which can hand control back (suspend) from anywhere inside it and be resumed
// later where it left off. Nothing runs at the same time as its resumer: it is a
// way to do long work in slices on one thread, not a worker.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>

namespace plat {

class Fiber {
public:
    // `body` runs at the first resume. It must not let an exception out: one that
    // does ends the program.
    explicit Fiber(std::function<void()> body, size_t stack_bytes = size_t(8) << 20);
    // A fiber not finished is left where it stands; its stack is let go without
    // unwinding. The owner should make the body end first.
    ~Fiber();
    Fiber(const Fiber&) = delete;
    Fiber& operator=(const Fiber&) = delete;

    // Runs the body until it suspends or ends; nothing once it has ended.
    void resume();
    // Inside the body: back to the resumer, until the next resume.
    static void suspend();
    // The body has returned.
    bool finished() const;
    // The stack was made: false when memory for it could not be had.
    bool ok() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}
