#include "platform/qt/runtime_folder.hpp"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace vexlor::platform {

RuntimeFolder::RuntimeFolder()
{
    const char* session = std::getenv("XDG_RUNTIME_DIR");
    if (session != nullptr && *session != '\0') {
        return;
    }
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    std::string pattern = (error ? std::filesystem::path("/tmp") : temporary) / "vexlor-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkdtemp makes the folder with mode 0700 under a name nobody could have taken before.
    if (mkdtemp(name.data()) == nullptr) {
        return; // Qt's own fallback, and its warning, then
    }
    m_made = name.data();
    setenv("XDG_RUNTIME_DIR", m_made.c_str(), 1);
}

RuntimeFolder::~RuntimeFolder()
{
    if (!m_made.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_made, ignored);
    }
}

} // namespace vexlor::platform
