// The global atom table: strings shared between tasks as 16-bit numbers.
#pragma once

#include "win16/types.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kernel {

// String atoms are numbered from 0xC000 up and looked up without regard to case (ANSI
// letters); each add of an existing name counts one more reference, each delete one less.
// Integer atoms (1 to 0xBFFF, also written "#123") are never stored.
class AtomTable {
  public:
    static constexpr ATOM first_string_atom = 0xC000;
    static constexpr size_t max_name_length = 255;

    ATOM add(std::string_view name); // 0 when the name is empty, too long or the table full
    ATOM find(std::string_view name) const;
    bool remove(ATOM atom);                              // false for an unknown atom
    std::optional<std::string> name_of(ATOM atom) const; // "#123" for integer atoms
    int references(ATOM atom) const;                     // 0 for unknown atoms

    // The integer atom a name stands for ("#123"), if it is one; 0 when it is "#0" or out of
    // range, which no atom can be.
    static std::optional<ATOM> integer_atom(std::string_view name);

  private:
    struct Entry {
        std::string name;
        int references = 0;
    };
    std::map<ATOM, Entry> m_atoms;
    std::map<std::string, ATOM> m_by_folded_name;
    ATOM m_next = first_string_atom;
};

} // namespace kernel
