#include "render/context.h"

#include "common/check.h"

DrawingContext::DrawingContext(const DrawingOptions& options)
    : threads_(pool_threads(options.threads)), kernel_(options.kernel) {
    if (options.first_hits) {
        first_hits_ = std::make_unique<FirstHits>();
    }
    if (options.count_table_bytes > 0) {
        count_table_ =
            std::make_unique<CountTable>(options.count_table_bytes, options.count_table_pays_from);
        if (count_table_->capacity() == 0) {
            count_table_.reset();  // the memory could not be had
        }
    }
}

DrawingContext::~DrawingContext() = default;

void DrawingContext::forget() {
    if (first_hits_) {
        first_hits_->valid = false;
    }
    if (count_table_) {
        count_table_->clear();
    }
}

DrawingContext::InUse::InUse(DrawingContext& ctx) : ctx_(ctx) {
    const bool was = ctx_.in_use_.exchange(true, std::memory_order_acquire);
    C3_ASSERT(!was, "a drawing context serves one drawing at a time");
}

DrawingContext::InUse::~InUse() {
    ctx_.in_use_.store(false, std::memory_order_release);
}
