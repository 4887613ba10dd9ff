// Runs the window tests in one application, as the program runs its windows. An optional first
// argument names the one test class to run; the rest go to Qt Test.
#include "platform/qt/key_state.hpp"
#include "ui/application.hpp"

#include <QTest>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

std::unique_ptr<QObject> make_platform_ui_test();
std::unique_ptr<QObject> make_main_window_test();
std::unique_ptr<QObject> make_secondary_windows_test();
std::unique_ptr<QObject> make_hostile_open_test();
std::unique_ptr<QObject> make_legibility_test();
std::unique_ptr<QObject> make_accessibility_test();
std::unique_ptr<QObject> make_collection_window_test();
std::unique_ptr<QObject> make_legibility_without_arial_metrics_test();

namespace {

// A runtime folder of the tests' own where none is given, as a desktop session gives one:
// without it Qt makes /tmp/runtime-$USER, which would outlive the run. Removed at the end.
class RuntimeFolder {
public:
    RuntimeFolder()
    {
        if (std::getenv("XDG_RUNTIME_DIR") != nullptr) {
            return;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "vexlor-runtime-XXXXXX");
        if (::mkdtemp(pattern.data()) != nullptr) {
            m_path = pattern;
            ::setenv("XDG_RUNTIME_DIR", m_path.c_str(), 1);
        }
    }
    ~RuntimeFolder()
    {
        if (!m_path.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_path, ignored);
        }
    }
    RuntimeFolder(const RuntimeFolder&) = delete;
    RuntimeFolder& operator=(const RuntimeFolder&) = delete;

private:
    std::string m_path;
};

} // namespace

int main(int argc, char** argv)
{
    const RuntimeFolder runtime;
    vexlor::ui::Application app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    vexlor::platform::track_escape_key(app);

    struct TestClass {
        std::string_view name;
        std::function<std::unique_ptr<QObject>()> make;
        // Runs only when named: it needs a desktop that ctest sets up for it.
        bool only_when_named = false;
    };
    const std::vector<TestClass> classes{
        {"PlatformUi", make_platform_ui_test},
        {"MainWindow", make_main_window_test},
        {"SecondaryWindows", make_secondary_windows_test},
        {"HostileOpen", make_hostile_open_test},
        {"Legibility", make_legibility_test},
        {"Accessibility", make_accessibility_test},
        {"CollectionWindow", make_collection_window_test},
        // A desktop whose only fonts are DejaVu.
        {"LegibilityWithoutArialMetrics", make_legibility_without_arial_metrics_test, true}};
    std::string_view only;
    std::vector<char*> arguments(argv, argv + argc);
    if (argc > 1 && argv[1][0] != '-') {
        only = argv[1];
        arguments.erase(arguments.begin() + 1);
    }
    int failures = 0;
    bool ran = false;
    for (const auto& [name, make, only_when_named] : classes) {
        if (only.empty() ? only_when_named : only != name) {
            continue;
        }
        ran = true;
        const std::unique_ptr<QObject> test = make();
        failures += QTest::qExec(test.get(), static_cast<int>(arguments.size()), arguments.data());
    }
    return ran ? failures : 1;
}
