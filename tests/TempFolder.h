#pragma once
// A folder of its own for each test that writes files: a new unique name under the system's
// temporary folder, removed with everything in it when the test ends. And the home that a test
// program keeps to instead of its runner's.

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>
#include <system_error>

namespace varnelo {

class TTempFolder {
public:
    TTempFolder() {
        std::string name = (std::filesystem::temp_directory_path() / "varnelo-test-XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr) throw std::system_error(errno, std::generic_category(), "mkdtemp " + name);
        path_ = name;
    }
    ~TTempFolder() {
        // A test may have taken away the right to change a folder; give it back so that all goes.
        namespace fs = std::filesystem;
        std::error_code error;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, error);
        for (fs::recursive_directory_iterator it(path_, error), end; !error && it != end; it.increment(error))
            if (it->is_directory(error) && !it->is_symlink(error)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
        fs::remove_all(path_, error);
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// A home of the test program's own, with the desktop's folders for configuration, cache, data,
// state and the session's runtime inside it: what Qt keeps (its file dialogs' history in
// QtProject.conf, its caches), fontconfig's cache and the program's settings neither read from
// nor land in the home of whoever runs the tests. Made before the application object and
// removed after it; a test may point one of the variables elsewhere on its own.
class TTestHome {
public:
    TTestHome() {
        namespace fs = std::filesystem;
        Point("HOME", folder_.Path());
        // Each where the desktop's rules put it when the variable is not set; the runtime folder
        // has no such place.
        const std::pair<const char*, const char*> folders[] = {
            {"XDG_CONFIG_HOME", ".config"}, {"XDG_CACHE_HOME", ".cache"},
            {"XDG_DATA_HOME", ".local/share"}, {"XDG_STATE_HOME", ".local/state"}, {"XDG_RUNTIME_DIR", "runtime"}};
        for (const auto& [variable, name] : folders) {
            fs::create_directories(folder_ / name);
            Point(variable, folder_ / name);
        }
        // Qt takes a runtime folder only when no one else may enter it.
        fs::permissions(folder_ / "runtime", fs::perms::owner_all);
    }

private:
    static void Point(const char* variable, const std::filesystem::path& folder) {
        if (::setenv(variable, folder.c_str(), 1) != 0) throw std::system_error(errno, std::generic_category(), variable);
    }

    TTempFolder folder_;
};

}  // namespace varnelo
