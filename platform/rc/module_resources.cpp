/*
 * Finds resources by scanning a module's compiled blob from its start on every call, keeping no
 * table between calls. walk_blob decodes the header and hands each entry to a visitor, which stops
 * the walk by answering true; the lookups by name and by index are two such visitors. The module
 * lookups fetch the blob from the kernel, search it by type and name, and pass the data found to
 * string_from_block or to a parser. Data and strings handed back are views into the blob, not
 * copies.
 */
#include "rc/module_resources.h"

#include "kernel/kernel.h"
#include "rc/byte_reader.h"
#include "rc/format/blob_format.h"

#include <cstring>

namespace rc {

namespace {

// An ident as it stands in the blob, read without copying its name.
struct IdentView {
    format::IdentKind kind = format::IdentKind::None;
    uint16_t number = 0;
    std::string_view name;

    // A number matches only a number and a name only a name, so the name "12" is not found by the
    // number 12. Names are compared with ASCII letters folded to upper case, "Main" equal to
    // "MAIN"; bytes above 0x7F must be identical.
    bool matches(const ResourceId& id) const {
        if (id.is_number())
            return kind == format::IdentKind::Number && number == id.number();
        if (kind != format::IdentKind::Name || name.size() != id.name().size())
            return false;
        for (size_t i = 0; i < name.size(); ++i) {
            char a = name[i];
            char b = id.name()[i];
            if (a >= 'a' && a <= 'z')
                a = static_cast<char>(a - 'a' + 'A');
            if (b >= 'a' && b <= 'z')
                b = static_cast<char>(b - 'a' + 'A');
            if (a != b)
                return false;
        }
        return true;
    }

    // Copies the name, so the visitors call it only for the entry they keep.
    ResourceId to_id() const {
        return kind == format::IdentKind::Number ? ResourceId(number)
                                                 : ResourceId(std::string(name));
    }
};

IdentView read_ident(ByteReader& in) {
    IdentView view;
    view.kind = static_cast<format::IdentKind>(in.u8());
    if (view.kind == format::IdentKind::Number) {
        view.number = in.u16();
    } else if (view.kind == format::IdentKind::Name) {
        auto bytes = in.bytes(in.u16());
        view.name = std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    } else {
        // The length of an unknown kind cannot be told, so nothing after it could be read in step;
        // walk_blob sees the failure once it has read the entry.
        in.fail();
    }
    return view;
}

// Reads the header and calls visit(index, type, name, data) for each entry until it answers
// true; nothing is allocated on the way.
template <typename Visit>
void walk_blob(std::span<const uint8_t> blob, Visit visit) {
    ByteReader in(blob);
    auto magic = in.bytes(sizeof(format::kMagic));
    // The order matters: the magic is compared only once its bytes are known to be there, and the
    // version is read from just behind it. An empty blob ends here.
    if (!in.ok() || std::memcmp(magic.data(), format::kMagic, sizeof(format::kMagic)) != 0 ||
        in.u16() != format::kVersion)
        return;
    // This field is not used, but must be consumed for the count to be read from its place.
    in.u16();
    uint32_t count = in.u32();
    // The last index visited is at most 0xFFFE, so an HRSRC, index plus 1, stays within 0xFFFF and
    // never wraps to 0.
    for (uint32_t i = 0; i < count && i < 0xFFFF; ++i) {
        IdentView type = read_ident(in);
        IdentView name = read_ident(in);
        uint32_t size = in.u32();
        auto data = in.bytes(size);
        // One test covers all the reads of the entry. Entries before a damaged one have already
        // been visited and can still be found, whereas ResourceTable::parse refuses such a blob
        // whole.
        if (!in.ok())
            return;
        if (visit(static_cast<uint16_t>(i), type, name, data))
            return;
    }
}

} // namespace

std::optional<FoundResource> find_in_blob(std::span<const uint8_t> blob, const ResourceId& type,
                                          const ResourceId& name) {
    std::optional<FoundResource> found;
    walk_blob(blob, [&](uint16_t index, const IdentView& t, const IdentView& n,
                        std::span<const uint8_t> data) {
        if (!t.matches(type) || !n.matches(name))
            return false;
        // The walk stops here, so of two entries with the same type and name the first one wins.
        found = FoundResource{Resource{t.to_id(), n.to_id(), data}, index};
        return true;
    });
    return found;
}

std::optional<Resource> resource_at(std::span<const uint8_t> blob, uint16_t index) {
    std::optional<Resource> found;
    walk_blob(blob, [&](uint16_t i, const IdentView& t, const IdentView& n,
                        std::span<const uint8_t> data) {
        if (i != index)
            return false;
        found = Resource{t.to_id(), n.to_id(), data};
        return true;
    });
    return found;
}

std::optional<FoundResource> find_module_resource(HINSTANCE instance, const ResourceId& type,
                                                  const ResourceId& name) {
    if (!kernel::current_kernel())
        return std::nullopt;
    auto blob = kernel::module_resources(instance);
    return find_in_blob(std::span(reinterpret_cast<const uint8_t*>(blob.data()), blob.size()), type,
                        name);
}

std::optional<std::string_view> module_string(HINSTANCE instance, uint16_t id) {
    // Blocks are numbered from 1: with 16 strings to a block, id 37 is in block 37 / 16 + 1 = 3,
    // at position 5.
    auto block =
        find_module_resource(instance, ResourceId(format::kTypeString),
                             ResourceId(static_cast<uint16_t>(id / format::kStringsPerBlock + 1)));
    if (!block)
        return std::nullopt;
    return string_from_block(block->resource.data, id);
}

namespace {

// Parsed needs a static parse that takes the data and returns an optional; a missing resource and
// a damaged one give the same empty result.
template <typename Parsed>
std::optional<Parsed> load(HINSTANCE instance, uint16_t type, const ResourceId& name) {
    auto found = find_module_resource(instance, ResourceId(type), name);
    if (!found)
        return std::nullopt;
    return Parsed::parse(found->resource.data);
}

} // namespace

// Here and below, the template argument picks the parser and the type number picks the entry, so
// the two must be changed together.
std::optional<DialogTemplate> load_dialog(HINSTANCE instance, const ResourceId& name) {
    return load<DialogTemplate>(instance, format::kTypeDialog, name);
}

std::optional<MenuTemplate> load_menu(HINSTANCE instance, const ResourceId& name) {
    return load<MenuTemplate>(instance, format::kTypeMenu, name);
}

std::optional<AcceleratorTable> load_accelerators(HINSTANCE instance, const ResourceId& name) {
    return load<AcceleratorTable>(instance, format::kTypeAccelerator, name);
}

std::optional<IconImage> load_icon(HINSTANCE instance, const ResourceId& name) {
    return load<IconImage>(instance, format::kTypeIcon, name);
}

} // namespace rc
