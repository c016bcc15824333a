// The program-facing resource calls over the modules' compiled blobs.
#include "win16/kernel.h"
#include "win16/resource.h"

#include "kernel/kernel.h"
#include "rc/module_resources.h"

#include <algorithm>
#include <cstring>

namespace {

// Without a current kernel the span is empty, which the blob walk treats as holding no entries, so
// callers need no check of their own.
std::span<const uint8_t> blob_of(HINSTANCE instance) {
    if (!kernel::current_kernel())
        return {};
    auto blob = kernel::module_resources(instance);
    return {reinterpret_cast<const uint8_t*>(blob.data()), blob.size()};
}

std::optional<rc::Resource> resource_of(HINSTANCE instance, HRSRC resource) {
    if (resource == 0)
        return std::nullopt;
    // Undoes the plus 1 of FindResource: handle 1 is entry 0.
    return rc::resource_at(blob_of(instance), static_cast<uint16_t>(resource - 1));
}

} // namespace

int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    auto text = rc::module_string(instance, id);
    if (!text) {
        buffer[0] = '\0';
        return 0;
    }
    // One byte is kept for the NUL: with size 5, "Program" is cut to "Prog" and 4 is returned.
    size_t length = std::min(text->size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text->data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

HRSRC FindResource(HINSTANCE instance, LPCSTR name, LPCSTR type) {
    if (!name || !type)
        return 0;
    auto found = rc::find_in_blob(blob_of(instance), rc::ResourceId::from_win16(type),
                                  rc::ResourceId::from_win16(name));
    // Entry 0 becomes handle 1, as 0 means not found.
    return found ? static_cast<HRSRC>(found->index + 1) : 0;
}

DWORD SizeofResource(HINSTANCE instance, HRSRC resource) {
    auto found = resource_of(instance, resource);
    return found ? static_cast<DWORD>(found->data.size()) : 0;
}

HGLOBAL LoadResource(HINSTANCE instance, HRSRC resource) {
    auto found = resource_of(instance, resource);
    if (!found)
        return 0;
    // A block of its own, so that the program may lock, unlock and free it as global memory.
    DWORD size = static_cast<DWORD>(std::max<size_t>(found->data.size(), 1));
    // An empty resource still asks for one byte, so the size is never 0; the copy below goes by
    // the real length.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!memory)
        return 0;
    void* bytes = GlobalLock(memory);
    if (!bytes) {
        // The caller gets no handle on this path, so the block must be freed here.
        GlobalFree(memory);
        return 0;
    }
    if (!found->data.empty())
        std::memcpy(bytes, found->data.data(), found->data.size());
    // Balances the lock taken for the copy, leaving later locks to the program.
    GlobalUnlock(memory);
    return memory;
}

void* LockResource(HGLOBAL memory) {
    return memory ? GlobalLock(memory) : nullptr;
}

BOOL FreeResource(HGLOBAL memory) {
    if (!memory)
        return TRUE;
    // The result is inverted: GlobalFree returns 0 on success, so FALSE means the block was freed.
    return GlobalFree(memory) != 0 ? TRUE : FALSE;
}
