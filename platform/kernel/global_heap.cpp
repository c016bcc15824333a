#include "kernel/global_heap.h"

#include "win16/kernel.h"

#include <cstring>

namespace kernel {

namespace {

// Storage is never empty, so that a block always has an address of its own.
std::unique_ptr<unsigned char[]> make_storage(DWORD capacity, bool zero) {
    auto data = std::make_unique<unsigned char[]>(capacity ? capacity : 1);
    // Blocks that are not asked to be zeroed get a fill byte, so that a program relying on
    // zeroed memory it did not ask for shows its fault at once.
    std::memset(data.get(), zero ? 0 : 0xCC, capacity ? capacity : 1);
    return data;
}

} // namespace

HGLOBAL GlobalHeap::next_handle() {
    // Handles look like the ones of the 16-bit heap: even, from 0x0106 up in steps of 8, and
    // not reused at once, so that a second free of the same handle is seen as invalid.
    for (int tries = 0; tries < 0x2000; ++tries) {
        auto handle = static_cast<HGLOBAL>(0x0106 + 8 * (m_next % 0x1FE0));
        ++m_next;
        if (!m_blocks.count(handle))
            return handle;
    }
    return 0;
}

GlobalHeap::Block* GlobalHeap::find(HGLOBAL handle) {
    auto it = m_blocks.find(handle);
    return it == m_blocks.end() ? nullptr : &it->second;
}

const GlobalHeap::Block* GlobalHeap::find(HGLOBAL handle) const {
    auto it = m_blocks.find(handle);
    return it == m_blocks.end() ? nullptr : &it->second;
}

HGLOBAL GlobalHeap::alloc(UINT flags, DWORD size) {
    if (size == 0 || size > max_block_size)
        return 0;
    HGLOBAL handle = next_handle();
    if (!handle)
        return 0;
    Block block;
    block.data = make_storage(size, flags & GMEM_ZEROINIT);
    block.size = size;
    block.capacity = size;
    block.flags = flags & (GMEM_MOVEABLE | GMEM_DISCARDABLE | GMEM_DDESHARE | GMEM_NOTIFY);
    m_blocks.emplace(handle, std::move(block));
    return handle;
}

HGLOBAL GlobalHeap::realloc(HGLOBAL handle, DWORD size, UINT flags) {
    Block* block = find(handle);
    if (!block)
        return 0;
    if (flags & GMEM_MODIFY) {
        // Only the kind changes: a fixed block may become moveable, and discardable moveable.
        if (flags & GMEM_MOVEABLE)
            block->flags |= GMEM_MOVEABLE;
        if (block->flags & GMEM_MOVEABLE)
            block->flags = (block->flags & ~GMEM_DISCARDABLE) | (flags & GMEM_DISCARDABLE);
        return handle;
    }
    if (size == 0 || size > max_block_size)
        return 0;
    if (size > block->capacity) {
        // Growing moves the bytes. A locked or fixed block may only move when the caller
        // says so, since the program holds its address.
        bool may_move =
            (block->locks == 0 && (block->flags & GMEM_MOVEABLE)) || (flags & GMEM_MOVEABLE);
        if (!may_move)
            return 0;
        auto data = make_storage(size, false);
        std::memcpy(data.get(), block->data.get(), block->size);
        block->data = std::move(data);
        block->capacity = size;
    }
    if (size > block->size)
        std::memset(block->data.get() + block->size, (flags & GMEM_ZEROINIT) ? 0 : 0xCC,
                    size - block->size);
    block->size = size;
    return handle;
}

HGLOBAL GlobalHeap::free(HGLOBAL handle) {
    Block* block = find(handle);
    if (!block || block->locks > 0)
        return handle;
    m_blocks.erase(handle);
    return 0;
}

void* GlobalHeap::lock(HGLOBAL handle) {
    Block* block = find(handle);
    if (!block)
        return nullptr;
    // Fixed blocks never move, so locking them counts nothing.
    if ((block->flags & GMEM_MOVEABLE) && block->locks < 0xFF)
        ++block->locks;
    return block->data.get();
}

BOOL GlobalHeap::unlock(HGLOBAL handle) {
    Block* block = find(handle);
    if (!block || block->locks == 0)
        return FALSE;
    --block->locks;
    return block->locks > 0 ? TRUE : FALSE;
}

DWORD GlobalHeap::size(HGLOBAL handle) const {
    const Block* block = find(handle);
    return block ? block->size : 0;
}

UINT GlobalHeap::flags(HGLOBAL handle) const {
    const Block* block = find(handle);
    if (!block)
        return 0;
    return static_cast<UINT>((block->flags & (GMEM_DISCARDABLE | GMEM_DDESHARE)) |
                             static_cast<UINT>(block->locks));
}

HGLOBAL GlobalHeap::handle_of(const void* pointer) const {
    auto p = reinterpret_cast<uintptr_t>(pointer);
    for (const auto& [handle, block] : m_blocks) {
        auto begin = reinterpret_cast<uintptr_t>(block.data.get());
        if (p >= begin && p < begin + (block.capacity ? block.capacity : 1))
            return handle;
    }
    return 0;
}

unsigned char* GlobalHeap::peek(HGLOBAL handle) {
    Block* block = find(handle);
    return block ? block->data.get() : nullptr;
}

} // namespace kernel
