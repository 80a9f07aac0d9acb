// Host-side vectors for tests: an output buffer framed by guard bytes, so a
// write one past either end is caught, and a byte snapshot of an input, so a
// changed input is caught.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace quorvex::test {

template <class T>
class Guarded {
public:
    static constexpr std::size_t kGuard = 64;
    static constexpr unsigned char kFill = 0xA5;

    explicit Guarded(std::size_t count, T init = T{}) : Guarded(count, nullptr) {
        unsigned char *payload = bytes_.data() + kGuard;
        for (std::size_t i = 0; i < count; ++i, payload += sizeof(T)) std::memcpy(payload, &init, sizeof(T));
    }
    // A payload of fill bytes too, so that any write into it, even of zero,
    // shows as a change (see untouched()).
    static Guarded unwritten(std::size_t count) { return Guarded(count, nullptr); }

    // Never null, even for no elements: a stray write then lands in a guard.
    T *data() { return reinterpret_cast<T *>(bytes_.data() + kGuard); }
    std::size_t size() const { return count_; }
    T get(std::size_t i) const {
        T v;
        std::memcpy(&v, bytes_.data() + kGuard + i * sizeof(T), sizeof(T));
        return v;
    }
    void set(std::size_t i, T v) { std::memcpy(bytes_.data() + kGuard + i * sizeof(T), &v, sizeof(T)); }
    std::vector<T> values() const {
        std::vector<T> out(count_);
        for (std::size_t i = 0; i < count_; ++i) out[i] = get(i);
        return out;
    }
    // True while no byte outside the stated length has been written.
    bool guards_intact() const {
        const std::size_t tail = kGuard + count_ * sizeof(T);
        for (std::size_t i = 0; i < kGuard; ++i)
            if (bytes_[i] != kFill || bytes_[tail + i] != kFill) return false;
        return true;
    }
    // True while the payload of an unwritten() buffer is still all fill bytes.
    bool untouched() const {
        for (std::size_t i = 0; i < count_ * sizeof(T); ++i)
            if (bytes_[kGuard + i] != kFill) return false;
        return true;
    }
    // The payload's bytes.
    std::vector<unsigned char> bytes() const {
        return std::vector<unsigned char>(bytes_.begin() + kGuard, bytes_.begin() + kGuard + count_ * sizeof(T));
    }
    // True while the payload still holds the bytes of `before`.
    bool payload_equals(const std::vector<T> &before) const {
        return before.size() == count_ &&
               (count_ == 0 || std::memcmp(bytes_.data() + kGuard, before.data(), count_ * sizeof(T)) == 0);
    }

private:
    Guarded(std::size_t count, std::nullptr_t) : count_(count), bytes_(2 * kGuard + count * sizeof(T), kFill) {}

    std::size_t count_;
    std::vector<unsigned char> bytes_;
};

// Byte snapshot of an input vector; compare after the call.
template <class T>
class Snapshot {
public:
    explicit Snapshot(const std::vector<T> &v) : source_(&v), bytes_(bytes_of(v)) {}
    bool unchanged() const { return bytes_ == bytes_of(*source_); }

private:
    static std::vector<unsigned char> bytes_of(const std::vector<T> &v) {
        std::vector<unsigned char> b(v.size() * sizeof(T));
        if (!b.empty()) std::memcpy(b.data(), v.data(), b.size());
        return b;
    }
    const std::vector<T> *source_;
    std::vector<unsigned char> bytes_;
};

}  // namespace quorvex::test
