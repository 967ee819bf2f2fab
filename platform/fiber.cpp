// Fibers on ucontext, their stacks mapped with a guard page below. Under the
// address sanitizer every switch is announced to it, so that it follows the
// stack in use.
#include "platform/fiber.h"

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define TAMSO_FIBER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAMSO_FIBER_ASAN 1
#endif
#endif
#ifdef TAMSO_FIBER_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace plat {

struct Fiber::Impl {
    // The fiber running on this thread; null outside every fiber.
    static inline thread_local Impl* running = nullptr;

    std::function<void()> body;
    ucontext_t self{};
    ucontext_t caller{};
    void* map = nullptr;
    size_t map_bytes = 0;
    char* stack = nullptr;
    size_t stack_bytes = 0;
    bool started = false;
    bool finished = false;
    // The resumer's stack, as the sanitizer tells it on the way in.
    const void* caller_bottom = nullptr;
    size_t caller_size = 0;

    void to_fiber()
    {
#ifdef TAMSO_FIBER_ASAN
        void* fake = nullptr;
        __sanitizer_start_switch_fiber(&fake, stack, stack_bytes);
#endif
        swapcontext(&caller, &self);
#ifdef TAMSO_FIBER_ASAN
        __sanitizer_finish_switch_fiber(fake, nullptr, nullptr);
#endif
    }

    // From inside the fiber back to its resumer; `ending` when the fiber will never run again.
    void to_caller(bool ending)
    {
#ifdef TAMSO_FIBER_ASAN
        void* fake = nullptr;
        __sanitizer_start_switch_fiber(ending ? nullptr : &fake, caller_bottom, caller_size);
#else
        (void)ending;
#endif
        swapcontext(&self, &caller);
#ifdef TAMSO_FIBER_ASAN
        __sanitizer_finish_switch_fiber(fake, &caller_bottom, &caller_size);
#endif
    }

    static void entry(unsigned hi, unsigned lo)
    {
        auto* f = reinterpret_cast<Impl*>((uintptr_t(hi) << 32) | uintptr_t(lo));
#ifdef TAMSO_FIBER_ASAN
        __sanitizer_finish_switch_fiber(nullptr, &f->caller_bottom, &f->caller_size);
#endif
        try {
            f->body();
        } catch (...) {
            std::abort();
        }
        f->finished = true;
        f->to_caller(true);
    }
};

Fiber::Fiber(std::function<void()> body, size_t stack_bytes) : m(std::make_unique<Impl>())
{
    m->body = std::move(body);
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t bytes = (stack_bytes + page - 1) / page * page;
    void* map = mmap(nullptr, bytes + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK,
                     -1, 0);
    if (map == MAP_FAILED)
        return;
    mprotect(map, page, PROT_NONE);  // the guard below the stack
    m->map = map;
    m->map_bytes = bytes + page;
    m->stack = static_cast<char*>(map) + page;
    m->stack_bytes = bytes;
}

Fiber::~Fiber()
{
    if (!m->map)
        return;
#ifdef TAMSO_FIBER_ASAN
    // The stack's frames left their marks in the sanitizer's shadow: memory mapped
    // here later must not inherit them.
    __asan_unpoison_memory_region(m->stack, m->stack_bytes);
#endif
    munmap(m->map, m->map_bytes);
}

bool Fiber::ok() const { return m->map != nullptr; }

bool Fiber::finished() const { return m->finished; }

void Fiber::resume()
{
    if (m->finished || !m->map)
        return;
    if (!m->started) {
        m->started = true;
        getcontext(&m->self);
        m->self.uc_stack.ss_sp = m->stack;
        m->self.uc_stack.ss_size = m->stack_bytes;
        m->self.uc_link = nullptr;
        const auto at = reinterpret_cast<uintptr_t>(m.get());
        makecontext(&m->self, reinterpret_cast<void (*)()>(&Impl::entry), 2, unsigned(at >> 32),
                    unsigned(at & 0xFFFFFFFFu));
    }
    Impl* outer = Impl::running;
    Impl::running = m.get();
    m->to_fiber();
    Impl::running = outer;
}

void Fiber::suspend()
{
    if (Impl* f = Impl::running)
        f->to_caller(false);
}

}
