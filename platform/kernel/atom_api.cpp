// The program-facing global atom calls.
#include "win16/kernel.h"

#include "kernel/kernel.h"

#include <cstring>

namespace {

// A name given as MAKEINTATOM(n) is the integer atom n itself.
bool is_int_atom(LPCSTR name) {
    // Null also counts as a number here: it becomes atom 0 and so never reaches the
    // std::string_view parameters of the table, which cannot be built from a null pointer.
    return reinterpret_cast<uintptr_t>(name) <= 0xFFFFu;
}

ATOM int_atom(LPCSTR name) {
    auto value = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
    // Numbers from first_string_atom (0xC000) up belong to stored strings, so 0xBFFF comes back as
    // itself and 0xC000 gives 0.
    return value < kernel::AtomTable::first_string_atom ? value : 0;
}

} // namespace

ATOM GlobalAddAtom(LPCSTR name) {
    kernel::Kernel* k = kernel::current_kernel();
    if (!k)
        return 0;
    if (is_int_atom(name))
        return int_atom(name);
    return k->atoms().add(name);
}

ATOM GlobalFindAtom(LPCSTR name) {
    kernel::Kernel* k = kernel::current_kernel();
    if (!k)
        return 0;
    if (is_int_atom(name))
        return int_atom(name);
    return k->atoms().find(name);
}

ATOM GlobalDeleteAtom(ATOM atom) {
    kernel::Kernel* k = kernel::current_kernel();
    if (!k)
        return atom;
    // Success is 0 and failure is the atom itself.
    return k->atoms().remove(atom) ? 0 : atom;
}

UINT GlobalGetAtomName(ATOM atom, LPSTR buffer, int size) {
    kernel::Kernel* k = kernel::current_kernel();
    if (!k || !buffer || size <= 0)
        return 0;
    auto name = k->atoms().name_of(atom);
    if (!name) {
        buffer[0] = '\0';
        return 0;
    }
    // One byte is kept for the terminator: "#123" with size 4 is cut to "#12", and 3 is returned.
    size_t length =
        name->size() < static_cast<size_t>(size - 1) ? name->size() : static_cast<size_t>(size - 1);
    std::memcpy(buffer, name->data(), length);
    buffer[length] = '\0';
    return static_cast<UINT>(length);
}
