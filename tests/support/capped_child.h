// Runs a check in a child process whose address space is capped, so that a
// routine's scratch storage cannot be obtained. The child reports through a
// memory file: the parent sees whether it finished, what it found wrong and
// what the routine wrote to standard error. A test program that includes
// this header (in one source file) replaces operator new, to count the
// blocks a failed call leaves behind.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <new>

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// A cap on the address space cannot be combined with the sanitizers' shadow
// memory, so these checks run only in builds without them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#  define QUORVEX_ADDRESS_LIMIT_WORKS 0
#elif defined(__has_feature)
#  if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#    define QUORVEX_ADDRESS_LIMIT_WORKS 0
#  endif
#endif
#ifndef QUORVEX_ADDRESS_LIMIT_WORKS
#  define QUORVEX_ADDRESS_LIMIT_WORKS 1
#endif

namespace quorvex::test {
// Live blocks obtained through operator new, counted exactly: the library's
// scratch storage comes from it, so a call that failed must leave the count
// as it found it. Kept out of line: inlined into the replaced operators,
// the malloc and free beneath them would look mismatched with new and
// delete to the compiler.
inline std::atomic<long> g_live_blocks{0};

[[gnu::noinline]] inline void *counted_new(std::size_t size) noexcept {
    void *p = std::malloc(size ? size : 1);
    if (p) g_live_blocks.fetch_add(1, std::memory_order_relaxed);
    return p;
}
[[gnu::noinline]] inline void counted_delete(void *p) noexcept {
    if (!p) return;
    g_live_blocks.fetch_sub(1, std::memory_order_relaxed);
    std::free(p);
}
}  // namespace quorvex::test

void *operator new(std::size_t size) {
    if (void *p = quorvex::test::counted_new(size)) return p;
    throw std::bad_alloc();
}
void *operator new[](std::size_t size) {
    if (void *p = quorvex::test::counted_new(size)) return p;
    throw std::bad_alloc();
}
void *operator new(std::size_t size, const std::nothrow_t &) noexcept { return quorvex::test::counted_new(size); }
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept { return quorvex::test::counted_new(size); }
void operator delete(void *p) noexcept { quorvex::test::counted_delete(p); }
void operator delete[](void *p) noexcept { quorvex::test::counted_delete(p); }
void operator delete(void *p, std::size_t) noexcept { quorvex::test::counted_delete(p); }
void operator delete[](void *p, std::size_t) noexcept { quorvex::test::counted_delete(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { quorvex::test::counted_delete(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { quorvex::test::counted_delete(p); }

namespace quorvex::test {

inline std::string read_all(int fd) {
    std::string out;
    char buf[4096];
    off_t at = 0;
    for (;;) {
        const ssize_t got = pread(fd, buf, sizeof buf, at);
        if (got <= 0) break;
        out.append(buf, static_cast<std::size_t>(got));
        at += got;
    }
    return out;
}

// What the child can do; used only inside the child.
class Child {
public:
    Child(int report_fd, int stderr_fd) : report_fd_(report_fd), stderr_fd_(stderr_fd) { slots_.reserve(1 << 16); }

    // Caps the address space at what the process maps now plus `headroom`
    // bytes: inputs prepared before this call stay usable.
    void cap_address_space(std::size_t headroom) {
        long pages = 0;
        if (FILE *f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
            std::fclose(f);
        }
        if (pages <= 0) fail("cannot read the process size");
        const rlim_t now = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
        const struct rlimit limit = {now + headroom, now + headroom};
        if (setrlimit(RLIMIT_AS, &limit) != 0) fail("setrlimit failed");
    }

    // Takes every block the heap can still hand out, down to the smallest,
    // so that any allocation made afterwards fails.
    void starve() {
        for (std::size_t size = std::size_t{1} << 32; size >= 8 && slots_.size() < slots_.capacity();) {
            if (void *p = std::malloc(size)) {
                slots_.push_back(p);
            } else {
                size /= 2;
            }
        }
        // Blocks kept aside for one size class are only handed out for that class.
        for (std::size_t size = 8; size <= 1100; size += 8)
            while (slots_.size() < slots_.capacity())
                if (void *p = std::malloc(size)) {
                    slots_.push_back(p);
                } else {
                    break;
                }
        if (slots_.size() == slots_.capacity()) fail("the heap could not be exhausted");
    }
    void feed() {
        for (void *p : slots_) std::free(p);
        slots_.clear();
    }

    // Bytes of heap in use; the same before and after a call that failed
    // means the call released what it had obtained.
    static std::size_t heap_in_use() {
        const struct mallinfo2 m = mallinfo2();
        return m.uordblks + m.hblkhd;
    }

    // Standard error goes to the parent's memory file while capturing.
    void capture_stderr() {
        std::fflush(stderr);
        saved_stderr_ = dup(2);
        dup2(stderr_fd_, 2);
    }
    void restore_stderr() {
        std::fflush(stderr);
        dup2(saved_stderr_, 2);
        close(saved_stderr_);
    }

    // Writes without allocating, so that it works while the heap is starved.
    void fail(const char *what) {
        (void)!write(report_fd_, what, std::strlen(what));
        (void)!write(report_fd_, "\n", 1);
    }
    void check(bool ok, const char *what) {
        if (!ok) fail(what);
    }
    [[noreturn]] void finish() {
        static const char done[] = "done\n";
        (void)!write(report_fd_, done, sizeof done - 1);
        _exit(0);
    }

private:
    int report_fd_;
    int stderr_fd_;
    int saved_stderr_ = -1;
    std::vector<void *> slots_;
};

struct ChildOutcome {
    bool exited = false;
    int status = -1;
    std::string report;        // failures, then "done" when the child got to the end
    std::string error_stream;  // what the routine wrote to standard error
};

template <class Body>
ChildOutcome run_in_child(Body body) {
    const int report_fd = memfd_create("report", 0), stderr_fd = memfd_create("stderr", 0);
    ChildOutcome out;
    if (report_fd < 0 || stderr_fd < 0) {
        ADD_FAILURE() << "memfd_create failed";
        return out;
    }
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        Child child(report_fd, stderr_fd);
        try {
            body(child);
        } catch (...) {
            child.fail("exception in the child");
        }
        child.finish();
    }
    int status = 0;
    waitpid(pid, &status, 0);
    out.exited = WIFEXITED(status);
    out.status = out.exited ? WEXITSTATUS(status) : (WIFSIGNALED(status) ? WTERMSIG(status) : -1);
    out.report = read_all(report_fd);
    out.error_stream = read_all(stderr_fd);
    close(report_fd);
    close(stderr_fd);
    return out;
}

// The child finished normally (not killed, not ended by a routine) and found
// nothing wrong.
inline void expect_clean(const ChildOutcome &o) {
    EXPECT_TRUE(o.exited) << "child killed by signal " << o.status;
    EXPECT_EQ(o.report, "done\n") << "child ended early or found faults";
}

constexpr std::size_t kMiB = std::size_t{1} << 20;

struct Squeeze {
    std::size_t headroom;  // address space left once the inputs exist
    bool starve;           // also take every block the heap can still give
};
constexpr Squeeze kStarved{64 * kMiB, true};

// Runs `call` inside the squeeze, in the child; true when the call released
// what it obtained: as many blocks from operator new live afterwards as
// before, and the heap holds no more bytes than before, give or take the few
// that glibc keeps for itself when the break cannot be moved.
template <class Call>
bool squeezed(Child &child, Squeeze squeeze, Call call) {
    constexpr std::size_t kAllocatorSlack = 1024;
    child.cap_address_space(squeeze.headroom);
    if (squeeze.starve) child.starve();
    const long blocks = g_live_blocks.load();
    const std::size_t heap = Child::heap_in_use();
    child.capture_stderr();
    call();
    child.restore_stderr();
    const long blocks_after = g_live_blocks.load();
    const std::size_t heap_after = Child::heap_in_use();
    child.feed();
    const bool released = blocks_after == blocks && heap_after <= heap + kAllocatorSlack;
    if (!released) {
        char line[160];
        std::snprintf(line, sizeof line, "%ld blocks and %zu heap bytes before the call, %ld and %zu after", blocks,
                      heap, blocks_after, heap_after);
        child.fail(line);
    }
    return released;
}

}  // namespace quorvex::test

#define QUORVEX_SKIP_UNDER_SANITIZERS()                                                                      \
  do {                                                                                                       \
    if (!QUORVEX_ADDRESS_LIMIT_WORKS) GTEST_SKIP() << "an address-space cap does not work under sanitizers"; \
  } while (0)
