// The program-facing profile calls: files are read and replaced whole through the DOS
// layer, the text rules are those of profile_text.
#include "win16/kernel.h"

#include "dos/file_system.h"
#include "kernel/kernel.h"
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

struct ProfileFile {
    std::string text;
    int error = 0; // 0, or the DOS error; a missing file reads as empty
};

ProfileFile read_profile(const std::string& path) {
    ProfileFile file;
    dos::FileSystem* fs = dos::current_fs();
    if (!fs) {
        file.error = dos::to_int(dos::DosError::PathNotFound);
        return file;
    }
    int error = 0;
    if (auto bytes = fs->read_file(path, &error))
        file.text = std::move(*bytes);
    else
        file.error = error ? error : dos::to_int(dos::DosError::FileNotFound);
    return file;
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
    ProfileFile file = read_profile(*path);
    if (!section)
        return kernel::profile::copy_list(kernel::profile::section_names(file.text), buffer, size);
    if (!key) {
        auto names = kernel::profile::key_names(file.text, section);
        if (!names)
            return copy_default(default_value, buffer, size);
        return kernel::profile::copy_list(*names, buffer, size);
    }
    auto value = kernel::profile::find_value(file.text, section, key);
    if (!value)
        return copy_default(default_value, buffer, size);
    return kernel::profile::copy_text(*value, buffer, size);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int default_value, LPCSTR file_name) {
    auto fallback = static_cast<UINT>(default_value);
    auto path = profile_path(file_name);
    if (!path || !section || !key)
        return fallback;
    auto value = kernel::profile::find_value(read_profile(*path).text, section, key);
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
    ProfileFile file = read_profile(*path);
    if (file.error && file.error != dos::to_int(dos::DosError::FileNotFound))
        return FALSE;
    std::optional<std::string> text;
    if (!key)
        text = kernel::profile::delete_section(file.text, section);
    else if (!value)
        text = kernel::profile::delete_key(file.text, section, key);
    else
        text = kernel::profile::set_value(file.text, section, key, value);
    if (!text)
        return TRUE; // nothing to delete: the file stays as it is, or absent
    return dos::fs().replace_file(*path, *text) == 0 ? TRUE : FALSE;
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
