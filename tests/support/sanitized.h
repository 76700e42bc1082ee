// C3_SANITIZED: 1 in a build with AddressSanitizer or ThreadSanitizer, under
// which everything runs many times slower, so that the longest tests take
// a representative subset of their cases.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define C3_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define C3_SANITIZED 1
#endif
#endif
#ifndef C3_SANITIZED
#define C3_SANITIZED 0
#endif
