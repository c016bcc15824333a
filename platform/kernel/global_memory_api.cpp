// The program-facing global memory calls, on the current kernel's heap.
#include "win16/kernel.h"

#include "kernel/kernel.h"

namespace {

// Null when no kernel is installed; the calls below then return their failure value, where
// kernel::kernel() would abort.
kernel::GlobalHeap* heap() {
    kernel::Kernel* k = kernel::current_kernel();
    return k ? &k->global_heap() : nullptr;
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, DWORD size) {
    auto* h = heap();
    return h ? h->alloc(flags, size) : 0;
}

HGLOBAL GlobalReAlloc(HGLOBAL memory, DWORD size, UINT flags) {
    auto* h = heap();
    return h ? h->realloc(memory, size, flags) : 0;
}

HGLOBAL GlobalFree(HGLOBAL memory) {
    auto* h = heap();
    // GlobalFree answers 0 for success and the handle itself for failure, so without a kernel the
    // handle goes back unchanged.
    return h ? h->free(memory) : memory;
}

void* GlobalLock(HGLOBAL memory) {
    auto* h = heap();
    return h ? h->lock(memory) : nullptr;
}

BOOL GlobalUnlock(HGLOBAL memory) {
    auto* h = heap();
    return h ? h->unlock(memory) : FALSE;
}

DWORD GlobalSize(HGLOBAL memory) {
    auto* h = heap();
    return h ? h->size(memory) : 0;
}

UINT GlobalFlags(HGLOBAL memory) {
    auto* h = heap();
    return h ? h->flags(memory) : 0;
}
