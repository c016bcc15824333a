// The program-facing profile calls: files are read and replaced whole through the DOS layer
// and kept parsed while unchanged (profile_cache), the text rules are those of profile_text.
#include "win16/kernel.h"

#include "dos/file_system.h"
#include "kernel/kernel.h"
#include "kernel/profile_cache.h"
#include "kernel/profile_text.h"

#include <optional>
#include <string>

namespace {

// A name without a directory is in the Windows directory.
std::optional<std::string> profile_path(LPCSTR file_name) {
    kernel::Kernel* k = kernel::current_kernel();
    if (!k || !file_name || !*file_name)
        return std::nullopt;
    std::string name(file_name);
    if (name.find_first_of("\\/:") == std::string::npos)
        return k->machine().windows_directory() + "\\" + name;
    return name;
}

// The file as it stands, through the kept copies. *error: 0 or the DOS error; a missing file
// reads as empty.
const kernel::profile::ParsedProfile& read_profile(const std::string& path, int* error) {
    static const kernel::profile::ParsedProfile nothing;
    dos::FileSystem* fs = dos::current_fs();
    kernel::Kernel* k = kernel::current_kernel();
    if (!fs || !k) {
        *error = dos::to_int(dos::DosError::PathNotFound);
        return nothing;
    }
    return k->profiles().file(*fs, path, error);
}

int copy_default(LPCSTR default_value, LPSTR buffer, int size) {
    int copied = kernel::profile::copy_text(default_value ? default_value : "", buffer, size);
    // A caller that asked for a list finds it ended, whatever the default.
    if (copied + 1 < size)
        buffer[copied + 1] = '\0';
    return copied;
}

} // namespace

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer,
                            int size, LPCSTR file_name) {
    if (!buffer || size <= 0)
        return 0;
    auto path = profile_path(file_name);
    if (!path)
        return copy_default(default_value, buffer, size);
    int error = 0;
    const kernel::profile::ParsedProfile& file = read_profile(*path, &error);
    if (!section)
        return kernel::profile::copy_list(file.section_names(), buffer, size);
    if (!key) {
        auto names = file.key_names(section);
        if (!names)
            return copy_default(default_value, buffer, size);
        return kernel::profile::copy_list(*names, buffer, size);
    }
    auto value = file.find_value(section, key);
    if (!value)
        return copy_default(default_value, buffer, size);
    return kernel::profile::copy_text(*value, buffer, size);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int default_value, LPCSTR file_name) {
    auto fallback = static_cast<UINT>(default_value);
    auto path = profile_path(file_name);
    if (!path || !section || !key)
        return fallback;
    int error = 0;
    auto value = read_profile(*path, &error).find_value(section, key);
    // An empty value counts as missing; a value that is not a number reads as 0.
    if (!value || value->empty())
        return fallback;
    return kernel::profile::parse_int(*value);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file_name) {
    auto path = profile_path(file_name);
    if (!path)
        return FALSE;
    if (!section)
        return key || value ? FALSE : TRUE; // all null: nothing is cached, nothing to flush
    dos::FileSystem* fs = dos::current_fs();
    kernel::Kernel* k = kernel::current_kernel();
    if (!fs || !k)
        return FALSE;
    int error = 0;
    kernel::profile::ParsedProfile& file = k->profiles().file(*fs, *path, &error);
    if (error && error != dos::to_int(dos::DosError::FileNotFound))
        return FALSE;
    // The kept copy is edited and written whole; one that cannot be written is dropped, so
    // that the next call reads the file as it stayed.
    bool changed = true;
    if (!key)
        changed = file.delete_section(section);
    else if (!value)
        changed = file.delete_key(section, key);
    else
        file.set_value(section, key, value);
    if (!changed)
        return TRUE; // nothing to delete: the file stays as it is, or absent
    std::optional<dos::FileIdentity> written;
    if (fs->replace_file(*path, file.text(), &written) != 0) {
        k->profiles().forget(*path);
        return FALSE;
    }
    k->profiles().written(*path, written);
    return TRUE;
}

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer, int size) {
    return GetPrivateProfileString(section, key, default_value, buffer, size, "WIN.INI");
}

UINT GetProfileInt(LPCSTR section, LPCSTR key, int default_value) {
    return GetPrivateProfileInt(section, key, default_value, "WIN.INI");
}

BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
    return WritePrivateProfileString(section, key, value, "WIN.INI");
}
