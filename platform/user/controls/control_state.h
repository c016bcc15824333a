// Each control keeps its state in a C++ object owned by its window: the object is made at
// WM_NCCREATE and deleted at WM_NCDESTROY, and its address lives in the class's window words.
// A LONG is 32 bits, so the address takes two of them.
#pragma once

#include <cstdint>

#include <win16/user.h>

namespace controls {

// The window words every control class reserves for its state.
constexpr int state_words_size = 8;

namespace detail {

inline void store_address(HWND hwnd, void* p) {
    const auto bits = reinterpret_cast<uintptr_t>(p);
    SetWindowLong(hwnd, 0, static_cast<LONG>(static_cast<uint32_t>(bits & 0xFFFFFFFFu)));
    SetWindowLong(hwnd, 4,
                  static_cast<LONG>(static_cast<uint32_t>(static_cast<uint64_t>(bits) >> 32)));
}

inline void* load_address(HWND hwnd) {
    const auto low = static_cast<uint32_t>(GetWindowLong(hwnd, 0));
    const auto high = static_cast<uint32_t>(GetWindowLong(hwnd, 4));
    return reinterpret_cast<void*>(
        static_cast<uintptr_t>((static_cast<uint64_t>(high) << 32) | low));
}

} // namespace detail

template <class State>
State& attach_state(HWND hwnd) {
    auto* state = new State();
    detail::store_address(hwnd, state);
    return *state;
}

template <class State>
State* state_of(HWND hwnd) {
    return static_cast<State*>(detail::load_address(hwnd));
}

template <class State>
void detach_state(HWND hwnd) {
    delete state_of<State>(hwnd);
    detail::store_address(hwnd, nullptr);
}

} // namespace controls
