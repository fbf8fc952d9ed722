/*
 * Brings a program state to its drawn main screen, or runs the whole program until it returns or
 * its keys run out.
 */
#include "support/zemra_fixture.h"

#include "shell/shell.h"

namespace zmtest {

ZemraEnv::ZemraEnv() : z(std::make_unique<zemra::Zemra>(host)) {
    zemra::startup_prepare(*z);
    zemra::main_screen_draw(*z);
}

ZemraEnv::ZemraEnv(const std::string& root) : host(root), z(std::make_unique<zemra::Zemra>(host)) {
    zemra::startup_prepare(*z);
    zemra::main_screen_draw(*z);
}

ProgramRun run_program(host::HeadlessHost& h, const std::vector<std::string>& args,
                       const std::function<void(zemra::Zemra&)>& started) {
    ProgramRun r;
    // Running out of keys throws past the assignment, so exit_code keeps its -1.
    r.ran = run_keys([&] { r.exit_code = zemra::program_main(h, args, started); });
    return r;
}

}  // namespace zmtest
