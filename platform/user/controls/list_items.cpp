// List box strings and their searches.
#include "user/controls/list_items.h"

namespace controls {

// Keeps the list box strings in one vector and compares them byte by byte through a cp1252
// upper-casing, so sorted adding and prefix search agree on what counts as equal. An index is a
// position in that vector: adding, inserting or erasing shifts the items behind it, and a caller
// holding indexes has to adjust them.
unsigned char ansi_upper(unsigned char c) {
    if (c >= 'a' && c <= 'z') {
        return static_cast<unsigned char>(c - 'a' + 'A');
    }
    // Latin-1 lower-case letters, except the division sign and y with diaeresis.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) {
        return static_cast<unsigned char>(c - 0x20);
    }
    switch (c) {
    case 0x9A:
        return 0x8A; // s caron
    case 0x9C:
        return 0x8C; // oe
    case 0x9E:
        return 0x8E; // z caron
    case 0xFF:
        return 0x9F; // y diaeresis
    default:
        return c;
    }
}

int compare_no_case(std::string_view a, std::string_view b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const int ca = ansi_upper(static_cast<unsigned char>(a[i]));
        const int cb = ansi_upper(static_cast<unsigned char>(b[i]));
        if (ca != cb) {
            return ca - cb;
        }
    }
    // With an equal common part the shorter text sorts first: "ab" against "abc" gives 0 - 1 = -1.
    return static_cast<int>(a.size() > b.size()) - static_cast<int>(a.size() < b.size());
}

size_t ListItems::add(std::string_view text, Sorted sorted) {
    size_t index = m_items.size();
    if (sorted == Sorted::Yes) {
        index = 0;
        // Equal texts are passed over as well, so a new duplicate lands behind the ones already
        // there.
        while (index < m_items.size() && compare_no_case(m_items[index].text, text) <= 0) {
            ++index;
        }
    }
    m_items.insert(m_items.begin() + static_cast<long>(index), Item{std::string(text)});
    return index;
}

std::optional<size_t> ListItems::insert(long index, std::string_view text) {
    if (index == -1) {
        index = static_cast<long>(m_items.size());
    }
    // An index equal to the count is still valid and appends: with 3 items 3 is accepted, 4 is
    // refused.
    if (index < 0 || index > static_cast<long>(m_items.size())) {
        return std::nullopt;
    }
    m_items.insert(m_items.begin() + index, Item{std::string(text)});
    return static_cast<size_t>(index);
}

bool ListItems::erase(size_t index) {
    if (index >= m_items.size()) {
        return false;
    }
    m_items.erase(m_items.begin() + static_cast<long>(index));
    return true;
}

std::optional<size_t> ListItems::find_prefix(std::string_view prefix, long after) const {
    const size_t n = m_items.size();
    if (n == 0) {
        return std::nullopt;
    }
    size_t start =
        (after < 0 || after >= static_cast<long>(n)) ? 0 : static_cast<size_t>(after + 1);
    for (size_t k = 0; k < n; ++k) {
        // The item at `after` is tried last. With 3 items and `after` 1 the order is 2, 0, 1.
        const size_t i = (start + k) % n;
        const std::string& item = m_items[i].text;
        if (item.size() >= prefix.size() &&
            compare_no_case(std::string_view(item).substr(0, prefix.size()), prefix) == 0) {
            return i;
        }
    }
    return std::nullopt;
}

} // namespace controls
