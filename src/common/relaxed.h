// Relaxed atomic access to a plain element that another thread may read or
// write at the same moment (the owner map of the fast sweep). std::atomic_ref
// where the standard library has it; the compiler's atomic built-ins where it
// does not yet (the library of the browser build).
#pragma once

#include <atomic>

template <class T>
T relaxed_load(T& x) {
#if defined(__cpp_lib_atomic_ref)
    return std::atomic_ref<T>(x).load(std::memory_order_relaxed);
#else
    return __atomic_load_n(&x, __ATOMIC_RELAXED);
#endif
}

template <class T>
void relaxed_store(T& x, T v) {
#if defined(__cpp_lib_atomic_ref)
    std::atomic_ref<T>(x).store(v, std::memory_order_relaxed);
#else
    __atomic_store_n(&x, v, __ATOMIC_RELAXED);
#endif
}
