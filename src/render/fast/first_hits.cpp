// The first hits of a drawing (render/fast/first_hits.h): whether a new
// drawing's samples lie on those of the one before, and what a drawing
// leaves for the next.
#include "render/fast/first_hits.h"

#include <array>
#include <cstdint>
#include <vector>

#include "common/check.h"
#include "common/width.h"

namespace {

// The s with to = from + s step exactly, |s| < PLEN; false when there is none.
bool whole_steps(std::int64_t from, std::int64_t to, std::int64_t step, int PLEN, int& s) {
    const Int128 d = Int128{to} - from;
    if (step == 0) {
        s = 0;
        return d == 0;
    }
    if (d % step != 0) {
        return false;
    }
    const Int128 q = d / step;
    s = static_cast<int>(q);
    return q > -PLEN && q < PLEN;
}

// The four parameters of a slice, Re a to Im b.
std::array<const SliceParam*, 4> params_of(const SliceIn& in) {
    return {&in.AR, &in.AI, &in.BR, &in.BI};
}

// Each parameter's step from one slice to the next, of a plan of at least
// two slices (top down).
std::array<std::int64_t, 4> z_steps(const std::vector<SlicePlan>& plan) {
    std::array<std::int64_t, 4> dz{};
    if (plan.size() >= 2) {
        const auto up = params_of(plan[0].in), down = params_of(plan[1].in);
        for (int p = 0; p < 4; ++p) {
            dz[static_cast<std::size_t>(p)] = static_cast<std::int64_t>(
                static_cast<std::uint64_t>(up[static_cast<std::size_t>(p)]->at) -
                static_cast<std::uint64_t>(down[static_cast<std::size_t>(p)]->at));
        }
    }
    return dz;
}

// The shift s along an axis whose steps are step (one parameter's by
// index): the first parameter that steps along it tells it.
template <class StepOf, class AtOf>
bool axis_shift(StepOf&& step_of, AtOf&& at_of, int PLEN, int& s) {
    for (int p = 0; p < 4; ++p) {
        if (step_of(p) != 0) {
            return whole_steps(at_of(p, false), at_of(p, true), step_of(p), PLEN, s);
        }
    }
    s = 0;
    return true;
}

}  // namespace

PriorRows prior_rows(const std::vector<SlicePlan>& plan, const FirstHits* hits) {
    PriorRows p;
    if (hits == nullptr || !hits->valid || plan.empty() || hits->plan.size() != plan.size()) {
        return p;
    }
    const SliceIn& now = plan.front().in;
    const SliceIn& then = hits->plan.front().in;
    const int PLEN = now.layout.PLEN;
    if (then.layout.PLEN != PLEN || then.bits != now.bits || then.ITERMIN != now.ITERMIN ||
        then.ITERMAX != now.ITERMAX || then.FILLED != now.FILLED || then.rule != now.rule) {
        return p;
    }
    const auto pn = params_of(now), pt = params_of(then);
    const std::array<std::int64_t, 4> dz = z_steps(plan);
    if (dz != z_steps(hits->plan)) {
        return p;
    }
    for (std::size_t k = 0; k < 4; ++k) {
        if (pn[k]->dx != pt[k]->dx || pn[k]->dy != pt[k]->dy) {
            return p;
        }
    }
    // The top slices of both plans have the same PZ: the shifts along x
    // and y from them, along z from the parameter that steps there.
    const auto at_top = [&](int k, bool in_now) {
        return (in_now ? pn : pt)[static_cast<std::size_t>(k)]->at;
    };
    if (!axis_shift([&](int k) { return pn[static_cast<std::size_t>(k)]->dx; }, at_top, PLEN,
                    p.sx) ||
        !axis_shift([&](int k) { return pn[static_cast<std::size_t>(k)]->dy; }, at_top, PLEN,
                    p.sy) ||
        !axis_shift([&](int k) { return dz[static_cast<std::size_t>(k)]; }, at_top, PLEN, p.sz)) {
        return p;
    }
    bool any = false;
    for (const SlicePlan& e : plan) {
        const int PZo = e.in.PZ + p.sz;
        if (!e.drawn || PZo < hits->lowest_pz || PZo >= PLEN) {
            continue;
        }
        const SlicePlan& o = hits->plan[static_cast<std::size_t>(PLEN - 1 - PZo)];
        // Every parameter of sample (PX, PY) here is that of (PX + sx, PY +
        // sy) there.
        bool same = o.drawn;
        const auto here = params_of(e.in), there = params_of(o.in);
        for (std::size_t k = 0; k < 4 && same; ++k) {
            const std::uint64_t moved = static_cast<std::uint64_t>(there[k]->at) +
                                        static_cast<std::uint64_t>(std::int64_t{p.sx}) *
                                            static_cast<std::uint64_t>(there[k]->dx) +
                                        static_cast<std::uint64_t>(std::int64_t{p.sy}) *
                                            static_cast<std::uint64_t>(there[k]->dy);
            same = wrap_width(moved, now.bits) ==
                   wrap_width(static_cast<std::uint64_t>(here[k]->at), now.bits);
        }
        if (same) {
            p.usable[static_cast<std::size_t>(e.in.PZ)] = true;
            any = true;
        }
    }
    if (any) {
        p.own = hits->own.data();
        p.count = hits->count.data();
    }
    return p;
}

void keep_first_hits(FirstHits& hits, const std::uint16_t* own, const std::int32_t* cnt, int base,
                     const std::vector<SlicePlan>& plan, int lowest_pz) {
    // Only the lines and entries that a row of the cube reads: VX from 0
    // to 2 (PLEN - 1) on lines PY + PZ from 0 to that. Lines 2 m and
    // 2 m + 1 of the owner map go to line m of the hits, interleaved: entry
    // e of an even line to VX = 2 e, of an odd one to 2 e + 1.
    const int PLEN = plan.empty() ? 0 : plan.front().in.layout.PLEN;
    const auto b = static_cast<std::uint16_t>(base);
    const int m0 = kOwnLine0 / 2;
    C3_ASSERT(PLEN <= PMAX && (m0 + 2 * PLEN - 1) * 512 <= kOwnSize,
              "the lines the cube's rows read lie in the map");
    for (int m = m0; m < m0 + 2 * PLEN - 1; ++m) {
        for (int odd = 0; odd < 2; ++odd) {
            const std::uint16_t* from = own + (2 * m + odd) * 256;
            const std::int32_t* from_c = cnt + (2 * m + odd) * 256;
            std::int16_t* to = hits.own.data() + m * 512 + odd;
            std::int32_t* to_c = hits.count.data() + m * 512 + odd;
            for (int e = 0; e < PLEN; ++e) {
                const std::uint16_t o = from[e];
                to[2 * e] = o > b ? static_cast<std::int16_t>(o - b) : std::int16_t{0};
                to_c[2 * e] = from_c[e];
            }
        }
    }
    hits.plan = plan;
    hits.lowest_pz = lowest_pz;
    hits.valid = true;
}
