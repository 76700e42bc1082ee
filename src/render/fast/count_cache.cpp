// The cache of escape counts (render/fast/count_cache.h): its table, its
// lattice lines and the rows drawn with it.
#include "render/fast/count_cache.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/fixed.h"
#include "platform/runtime.h"

namespace {

// What a sample holds: kUnknown until it is tested; then c >= 0, the count
// below the limit it was tested with, or -B for a test that reached its
// limit B (1 ... 32767).
constexpr std::int16_t kUnknown = INT16_MIN;

// What decides the counts of one run: the run r of the lattice line, its
// step and phase, Im a, b and the orbit rule (0 for a free place).
struct RunKey {
    std::int32_t run = 0;
    std::int16_t AI = 0, BR = 0, BI = 0;
    std::uint16_t step = 0, phase = 0;
    std::uint16_t rule = 0;  // 1: the orbit from -a, 2: from b
    bool operator==(const RunKey&) const = default;
};
static_assert(sizeof(RunKey) == 16);

// The lattice line of a row: sample k has lattice index n0 + dir k, and Re a
// = phase + index * step (wrapped to 16 bits as the kernel wraps it).
struct Line {
    RunKey key;
    std::int32_t n0 = 0;
    int dir = 1;
    int n = 0;
    // The samples k0 ... k1 of the row that lie in run r, and the slot of
    // sample k in it: slot0 + dir k.
    void span(std::int32_t r, int& k0, int& k1, std::int32_t& slot0) const {
        const std::int32_t lo = r * kCountRun, hi = lo + kCountRun - 1;
        if (dir > 0) {
            k0 = std::max<std::int32_t>(0, lo - n0);
            k1 = std::min<std::int32_t>(n - 1, hi - n0);
            slot0 = n0 - lo;
        } else {
            k0 = std::max<std::int32_t>(0, n0 - hi);
            k1 = std::min<std::int32_t>(n - 1, n0 - lo);
            slot0 = n0 - lo;
        }
    }
    std::int32_t first_run() const { return std::min(n0, n0 + dir * (n - 1)) >> 7; }
    std::int32_t last_run() const { return std::max(n0, n0 + dir * (n - 1)) >> 7; }
};
static_assert(kCountRun == 1 << 7);

Line line_of(const OrbitRowIn& in) {
    Line l;
    const std::int32_t step = in.XSTEP < 0 ? -std::int32_t{in.XSTEP} : in.XSTEP;
    const std::int32_t v0 = in.XBEG;
    // Floor division, so that the phase is the same for every view.
    std::int32_t n0 = v0 / step;
    if (n0 * step > v0) {
        --n0;
    }
    l.key.AI = in.AI;
    l.key.BR = in.BR;
    l.key.BI = in.BI;
    l.key.step = static_cast<std::uint16_t>(step);
    l.key.phase = static_cast<std::uint16_t>(v0 - n0 * step);
    l.key.rule = in.from_b ? 2 : 1;
    l.n0 = n0;
    l.dir = in.XSTEP < 0 ? -1 : 1;
    l.n = in.n;
    return l;
}

void pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

// Two runs, their keys and the drawings that last used them in the first
// line, the lock beside them. Plain data, so that the table can come from
// calloc (zero: free and unlocked); the lock is taken with the compiler's
// atomic built-ins, which the browser build's library has as well.
struct CountCache::Set {
    RunKey key[2];
    std::uint32_t used[2];
    std::uint32_t lock;
    std::uint8_t spare[64 - 2 * sizeof(RunKey) - 3 * sizeof(std::uint32_t)];
    std::int16_t count[2][kCountRun];
};
static_assert(sizeof(CountCache::Set) == CountCache::kSetBytes);

namespace {

void lock(CountCache::Set& s) {
    while (__atomic_exchange_n(&s.lock, 1u, __ATOMIC_ACQUIRE) != 0) {
        while (__atomic_load_n(&s.lock, __ATOMIC_RELAXED) != 0) {
            pause();
        }
    }
}

void unlock(CountCache::Set& s) {
    __atomic_store_n(&s.lock, 0u, __ATOMIC_RELEASE);
}

int way_of(const CountCache::Set& s, const RunKey& key) {
    return s.key[0] == key ? 0 : s.key[1] == key ? 1 : -1;
}

std::uint64_t hash_of(const RunKey& key) {
    std::uint64_t a = 0, b = 0;
    std::memcpy(&a, &key, 8);
    std::memcpy(&b, reinterpret_cast<const char*>(&key) + 8, 8);
    std::uint64_t h = a * 0x9E3779B97F4A7C15u ^ b;
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93u;
    h ^= h >> 29;
    return h;
}

}  // namespace

std::optional<std::size_t> count_cache_mib_of(std::string_view text) {
    if (text.empty()) {
        return kCountCacheSetting.default_mib;
    }
    std::size_t mib = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), mib);
    if (ec != std::errc{} || end != text.data() + text.size() || mib > kCountCacheSetting.max_mib) {
        return std::nullopt;
    }
    return mib;
}

std::size_t count_cache_bytes_setting() {
    const char* env = std::getenv(kCountCacheSetting.name);
    const std::optional<std::size_t> mib = count_cache_mib_of(env != nullptr ? env : "");
    if (!mib) {
        std::fprintf(stderr, "cubic3d: %s must be a whole number of MiB from 0 to %zu\n",
                     kCountCacheSetting.name, kCountCacheSetting.max_mib);
        halt(2);
    }
    return *mib << 20;
}

CountCache::CountCache(std::size_t bytes) {
    const std::size_t sets = bytes / sizeof(Set);
    if (sets == 0) {
        return;
    }
    // One line to spare for the alignment.
    memory_ = static_cast<std::byte*>(std::calloc(sets * sizeof(Set) + 64, 1));
    if (memory_ == nullptr) {
        return;
    }
    const auto at = reinterpret_cast<std::uintptr_t>(memory_);
    set_ = reinterpret_cast<Set*>(memory_ + ((64 - at % 64) % 64));
    sets_ = sets;
}

CountCache::~CountCache() {
    std::free(memory_);
}

void CountCache::clear() {
    if (sets_ != 0) {
        std::memset(static_cast<void*>(set_), 0, sets_ * sizeof(Set));
    }
}

namespace {

CountCache::Set& set_of(CountCache::Set* table, std::size_t sets, const RunKey& key) {
    return table[hash_of(key) % sets];
}

}  // namespace

int CountCache::orbit_row(const OrbitRowIn& in, OrbitRowOut& out) {
    // A limit below 1 still runs one iteration, which min(c, L) would not
    // give; a step of 0 puts the whole row on one sample. Neither is worth
    // keeping.
    if (sets_ == 0 || in.ITERMAX < 1 || in.XSTEP == 0 || in.n <= 0) {
        ::orbit_row(in, out);
        return 0;
    }
    const int n = in.n;
    const std::int16_t L = in.ITERMAX;
    Line line = line_of(in);

    // What the cache holds for the row, by sample: for the samples that are
    // tested (the others stay unknown).
    alignas(32) std::int16_t held[kOrbitRowMax];
    std::fill(held, held + n, kUnknown);
    const std::int32_t r0 = line.first_run(), r1 = line.last_run();
    for (std::int32_t r = r0; r <= r1; ++r) {
        int k0 = 0, k1 = 0;
        std::int32_t slot0 = 0;
        line.span(r, k0, k1, slot0);
        bool wanted = false;
        for (int k = k0; k <= k1; ++k) {
            wanted |= in.skip[k] == 0;
        }
        if (!wanted) {
            continue;
        }
        line.key.run = r;
        Set& s = set_of(set_, sets_, line.key);
        lock(s);
        const int w = way_of(s, line.key);
        if (w >= 0) {
            s.used[w] = drawing_;
            const std::int16_t* c = s.count[w];
            if (line.dir > 0) {
                std::memcpy(held + k0, c + slot0 + k0, sizeof(std::int16_t) * (k1 - k0 + 1));
            } else {
                for (int k = k0; k <= k1; ++k) {
                    held[k] = c[slot0 - k];
                }
            }
        }
        unlock(s);
    }

    // The count of every sample the cache answers for this limit, and which
    // of the tested ones are left to test (skip 0).
    alignas(32) std::int16_t count[kOrbitRowMax];
    alignas(32) std::uint8_t rest_skip[kOrbitRowMax];
    int to_test = 0, tested = 0;
    for (int k = 0; k < n; ++k) {
        const std::int16_t h = held[k];
        const bool known = h >= 0 || (h != kUnknown && -h >= L);
        const bool test = in.skip[k] == 0;
        count[k] = h >= 0 ? std::min(h, L) : L;
        rest_skip[k] = static_cast<std::uint8_t>(!test || known);
        to_test += test && !known;
        tested += test;
    }

    if (to_test > 0) {
        OrbitRowIn rest = in;
        rest.skip = rest_skip;
        rest.keep_min = 0;
        rest.keep_max = static_cast<std::int16_t>(kFixMax);
        OrbitRowOut fresh;
        ::orbit_row(rest, fresh);
        for (int w = 0; w < kOrbitRowMax / 64; ++w) {
            for (std::uint64_t bits = fresh.kept[w]; bits != 0; bits &= bits - 1) {
                const int k = 64 * w + std::countr_zero(bits);
                const std::int16_t c = fresh.it[k];
                count[k] = c;
                held[k] = c < L ? c : static_cast<std::int16_t>(-L);
            }
        }
        // Into the cache: the counts just tested, in runs that had any.
        for (std::int32_t r = r0; r <= r1; ++r) {
            int k0 = 0, k1 = 0;
            std::int32_t slot0 = 0;
            line.span(r, k0, k1, slot0);
            bool fresh_here = false;
            for (int k = k0; k <= k1; ++k) {
                fresh_here |= rest_skip[k] == 0;
            }
            if (!fresh_here) {
                continue;
            }
            line.key.run = r;
            Set& s = set_of(set_, sets_, line.key);
            lock(s);
            int w = way_of(s, line.key);
            if (w < 0) {
                // The place used longest ago (a free one has never been used).
                w = s.used[0] <= s.used[1] ? 0 : 1;
                s.key[w] = line.key;
                std::fill(s.count[w], s.count[w] + kCountRun, kUnknown);
            }
            s.used[w] = drawing_;
            std::int16_t* c = s.count[w];
            for (int k = k0; k <= k1; ++k) {
                if (rest_skip[k] == 0) {
                    c[slot0 + line.dir * k] = held[k];
                }
            }
            unlock(s);
        }
    }

    // What orbit_row hands back for in.
    std::uint64_t sum = 0;
    for (std::uint64_t& w : out.kept) {
        w = 0;
    }
    for (int k = 0; k < n; ++k) {
        const std::int16_t c = count[k];
        const bool test = in.skip[k] == 0;
        sum += test ? static_cast<std::uint64_t>(c) : 0;
        const bool keep = test && c >= in.keep_min && c <= in.keep_max;
        out.kept[k >> 6] |= std::uint64_t{keep} << (k & 63);
        out.it[k] = c;
    }
    out.TESTED = tested;
    out.iter_sum = sum;
    return tested - to_test;
}
