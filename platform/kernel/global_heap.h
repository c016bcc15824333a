// Global memory: blocks named by 16-bit handles, with the lock counts and flags of the
// 16-bit interface.
#pragma once

#include "win16/types.h"

#include <cstddef>
#include <map>
#include <memory>

namespace kernel {

class GlobalHeap {
  public:
    // The largest block, as under standard-mode Windows on a well-equipped machine.
    static constexpr DWORD max_block_size = 16u * 1024 * 1024;

    HGLOBAL alloc(UINT flags, DWORD size);
    HGLOBAL realloc(HGLOBAL handle, DWORD size, UINT flags);
    HGLOBAL free(HGLOBAL handle);
    void* lock(HGLOBAL handle);
    BOOL unlock(HGLOBAL handle);
    DWORD size(HGLOBAL handle) const;
    UINT flags(HGLOBAL handle) const;
    // The block holding a pointer (anywhere inside it), 0 when none.
    HGLOBAL handle_of(const void* pointer) const;
    // The block's bytes without taking a lock, for the platform's own readers (the DDE
    // server reading a command it was handed); null for an unknown handle.
    unsigned char* peek(HGLOBAL handle);
    size_t block_count() const { return m_blocks.size(); }

  private:
    struct Block {
        std::unique_ptr<unsigned char[]> data;
        DWORD size = 0;
        DWORD capacity = 0;
        UINT flags = 0;
        int locks = 0;
    };
    Block* find(HGLOBAL handle);
    const Block* find(HGLOBAL handle) const;
    HGLOBAL next_handle();

    std::map<HGLOBAL, Block> m_blocks;
    uint16_t m_next = 0;
};

} // namespace kernel
