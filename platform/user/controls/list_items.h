// The strings of a list box, in order, each with the value a program keeps with it, and the
// searches the list box messages make.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace controls {

// Upper case of a cp1252 byte, accented letters included.
unsigned char ansi_upper(unsigned char c);
// Case-insensitive order of two cp1252 texts (negative, 0, positive).
int compare_no_case(std::string_view a, std::string_view b);

enum class Sorted { No, Yes };

class ListItems {
  public:
    size_t count() const { return m_items.size(); }
    const std::string& at(size_t index) const { return m_items[index].text; }
    // The value kept with an item (LB_SETITEMDATA), 0 until one is set.
    std::int64_t data(size_t index) const { return m_items[index].data; }
    void set_data(size_t index, std::int64_t data) { m_items[index].data = data; }

    // At the end, or in case-insensitive order when sorted; the index it went to.
    size_t add(std::string_view text, Sorted sorted);
    // Before `index`; an index past the end (or -1) appends. Nothing when out of range.
    std::optional<size_t> insert(long index, std::string_view text);
    bool erase(size_t index);
    void clear() { m_items.clear(); }

    // The first item after `after` (wrapping round; -1 starts at the top) whose text begins
    // with `prefix`, case-insensitively.
    std::optional<size_t> find_prefix(std::string_view prefix, long after) const;

  private:
    struct Item {
        std::string text;
        std::int64_t data = 0;
    };
    std::vector<Item> m_items;
};

} // namespace controls
