// Runs the window tests in one application, as the program runs its windows. An optional first
// argument names the one test class to run; the rest go to Qt Test.
#include "platform/qt/key_state.hpp"
#include "ui/application.hpp"

#include <QTest>

#include <clocale>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

std::unique_ptr<QObject> make_platform_ui_test();
std::unique_ptr<QObject> make_main_window_test();
std::unique_ptr<QObject> make_secondary_windows_test();
std::unique_ptr<QObject> make_hostile_open_test();
std::unique_ptr<QObject> make_legibility_test();
std::unique_ptr<QObject> make_legibility_without_arial_metrics_test();

int main(int argc, char** argv)
{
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
