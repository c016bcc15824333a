/*
 * Keeps two maps in step: one from atom to its name and reference count, the other from
 * upper-cased name to atom. Adding and finding first try the name as an integer atom, which is
 * answered without touching either map; other names are folded and looked up. An entry leaves both
 * maps when its last reference is removed.
 */
#include "kernel/atom_table.h"

#include "kernel/ansi_text.h"

#include <charconv>

namespace kernel {

std::optional<ATOM> AtomTable::integer_atom(std::string_view name) {
    if (name.empty() || name.front() != '#')
        return std::nullopt;
    unsigned value = 0;
    auto digits = name.substr(1);
    // The whole rest must be digits: "#12x" stops early and is treated as an ordinary string, as
    // is a number too large for unsigned, while "#50000" parses but is out of range and gives 0.
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size())
        return std::nullopt;
    if (value == 0 || value >= first_string_atom)
        return ATOM{0};
    return static_cast<ATOM>(value);
}

ATOM AtomTable::add(std::string_view name) {
    if (auto number = integer_atom(name))
        return *number;
    if (name.empty() || name.size() > max_name_length)
        return 0;
    std::string folded = ansi_upper(name);
    if (auto it = m_by_folded_name.find(folded); it != m_by_folded_name.end()) {
        ++m_atoms[it->second].references;
        return it->second;
    }
    // At most 0x4000 string atoms fit, and this check guarantees a free number, without which the
    // loop below would never end.
    if (m_atoms.size() >= 0x10000u - first_string_atom)
        return 0;
    // Numbers are handed out in a rising cycle, so a deleted atom's number is not at once
    // given to another string.
    while (m_atoms.count(m_next))
        m_next = m_next == 0xFFFF ? first_string_atom : static_cast<ATOM>(m_next + 1);
    ATOM atom = m_next;
    m_next = m_next == 0xFFFF ? first_string_atom : static_cast<ATOM>(m_next + 1);
    m_atoms[atom] = Entry{std::string(name), 1};
    m_by_folded_name[folded] = atom;
    return atom;
}

ATOM AtomTable::find(std::string_view name) const {
    if (auto number = integer_atom(name))
        return *number;
    auto it = m_by_folded_name.find(ansi_upper(name));
    return it == m_by_folded_name.end() ? 0 : it->second;
}

bool AtomTable::remove(ATOM atom) {
    if (atom != 0 && atom < first_string_atom)
        return true; // integer atoms need no deleting
    auto it = m_atoms.find(atom);
    if (it == m_atoms.end())
        return false;
    if (--it->second.references == 0) {
        // The stored name keeps the case of the first add, so it is folded again to get the key,
        // before erasing the entry destroys it.
        m_by_folded_name.erase(ansi_upper(it->second.name));
        m_atoms.erase(it);
    }
    return true;
}

std::optional<std::string> AtomTable::name_of(ATOM atom) const {
    if (atom == 0)
        return std::nullopt;
    if (atom < first_string_atom)
        return "#" + std::to_string(atom);
    auto it = m_atoms.find(atom);
    if (it == m_atoms.end())
        return std::nullopt;
    return it->second.name;
}

int AtomTable::references(ATOM atom) const {
    auto it = m_atoms.find(atom);
    return it == m_atoms.end() ? 0 : it->second.references;
}

} // namespace kernel
