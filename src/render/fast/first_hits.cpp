// The first hits of a drawing (render/fast/first_hits.h): whether a new
// drawing's samples lie on those of the one before, and what a drawing
// leaves for the next.
#include "render/fast/first_hits.h"

#include <cstdint>
#include <vector>

#include "common/check.h"

namespace {

// The s with to = from + s step exactly, |s| < PLEN; false when there is none.
bool whole_steps(std::int32_t from, std::int32_t to, std::int32_t step, int PLEN, int& s) {
    if (step == 0) {
        s = 0;
        return from == to;
    }
    if ((to - from) % step != 0) {
        return false;
    }
    s = (to - from) / step;
    return s > -PLEN && s < PLEN;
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
    if (then.layout.PLEN != PLEN || then.frame.XSTEP != now.frame.XSTEP ||
        then.frame.YSTEP != now.frame.YSTEP || then.frame.ZSTEP != now.frame.ZSTEP ||
        then.ITERMIN != now.ITERMIN || then.ITERMAX != now.ITERMAX || then.FILLED != now.FILLED ||
        then.orbit_from_b != now.orbit_from_b ||
        !whole_steps(then.frame.XBEG, now.frame.XBEG, now.frame.XSTEP, PLEN, p.sx) ||
        !whole_steps(then.frame.YBEG, now.frame.YBEG, now.frame.YSTEP, PLEN, p.sy) ||
        !whole_steps(then.frame.ZBEG, now.frame.ZBEG, now.frame.ZSTEP, PLEN, p.sz)) {
        return p;
    }
    bool any = false;
    for (const SlicePlan& e : plan) {
        const int PZo = e.in.PZ + p.sz;
        if (!e.drawn || PZo < hits->lowest_pz || PZo >= PLEN) {
            continue;
        }
        const SlicePlan& o = hits->plan[static_cast<std::size_t>(PLEN - 1 - PZo)];
        if (o.drawn && o.in.BR == e.in.BR && o.in.BI == e.in.BI) {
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

void keep_first_hits(FirstHits& hits, const std::uint16_t* own, const std::int16_t* cnt, int base,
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
            const std::int16_t* from_c = cnt + (2 * m + odd) * 256;
            std::int16_t* to = hits.own.data() + m * 512 + odd;
            std::int16_t* to_c = hits.count.data() + m * 512 + odd;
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
