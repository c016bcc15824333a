// libFuzzer target for the profile text rules: any bytes as a file, with a section and a
// key taken from the input's first bytes. An edit must never crash and must read back.
#include "kernel/profile_text.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t section_length = static_cast<uint8_t>(input[0]) % 8;
    size_t key_length = static_cast<uint8_t>(input[1]) % 8;
    input.remove_prefix(2);
    std::string section(input.substr(0, section_length));
    input.remove_prefix(std::min(section_length, input.size()));
    std::string key(input.substr(0, key_length));
    input.remove_prefix(std::min(key_length, input.size()));

    using namespace kernel::profile;
    (void)find_value(input, section, key);
    if (auto names = key_names(input, section)) {
        char buffer[32];
        copy_list(*names, buffer, sizeof buffer);
    }
    std::string edited = set_value(input, section, key, "value");
    // Names that hold line structure cannot be written back faithfully; the rest must read
    // back as written.
    std::string_view bare_key = key;
    while (!bare_key.empty() && std::string_view(" \t\v\f").find(bare_key[0]) != bare_key.npos)
        bare_key.remove_prefix(1);
    bool plain = section.find_first_of("\r\n]") == std::string::npos &&
                 key.find_first_of("\r\n=") == std::string::npos &&
                 (bare_key.empty() || (bare_key[0] != ';' && bare_key[0] != '['));
    if (plain && find_value(edited, section, key) != "value")
        std::abort();
    (void)delete_key(edited, section, key);
    (void)delete_section(edited, section);
    (void)parse_int(input);
    return 0;
}
