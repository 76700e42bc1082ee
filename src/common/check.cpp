#include "common/check.h"

#include <cstdio>
#include <cstdlib>

void invariant_broken(const char* cond, const char* what, const char* file, int line) {
    std::fprintf(stderr, "cubic3d: broken invariant at %s:%d: %s (%s)\n", file, line, what, cond);
    std::fflush(stderr);
    std::abort();
}
