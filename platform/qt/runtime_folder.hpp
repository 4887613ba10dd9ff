// Qt keeps per-session files in XDG_RUNTIME_DIR, and where a plain shell (su, a cron job, some ssh
// set-ups) leaves it unset, it warns on standard error and falls back to a shared folder of its
// own choosing. The window gives it a private folder instead, so a first start says nothing.
#pragma once

#include <string>

namespace vexlor::platform {

// While one lives, XDG_RUNTIME_DIR names a folder that only this user may enter: the one the
// session set, else a new one in the temporary folder, which goes again with this object. Made
// before the application object, so that it outlives it.
class RuntimeFolder {
public:
    RuntimeFolder();
    ~RuntimeFolder();
    RuntimeFolder(const RuntimeFolder&) = delete;
    RuntimeFolder& operator=(const RuntimeFolder&) = delete;

private:
    std::string m_made; // empty when the session's own folder is used
};

} // namespace vexlor::platform
