// The help windows of zemraconf: in each of its menus and in its file picker F1 opens the
// place's help, ESC or F1 leaves the screen and the settings as they were, and the keys the help
// names are exactly the keys that do something there.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/confprog_env.h"
#include "support/help_check.h"

using namespace zmtest;
using screen::HelpPlace;

namespace {

// 25 configurations for the file picker.
void conf_files(const std::string& root) {
    for (int i = 1; i <= 25; ++i) std::ofstream(root + "/S" + std::to_string(100 + i) + ".CFG") << "x";
}

HelpSnapshot conf_run(const HelpPlaceDir& dir, const std::vector<int>& keys) {
    HelpSnapshot s;
    {
        ConfEnv e(dir.root());
        const Ran r = e.start(keys);
        const auto cfg = config::config_encode(e.p->cfg);
        std::string state(cfg.begin(), cfg.end());
        state += " modified " + std::to_string(e.p->settings_modified) + " exit " + std::to_string(e.exit_code) +
                 " tones " + std::to_string(e.h.tones.size()) + "\n" + help_files(e.h.host_root);
        s = help_snapshot(e.h.display, r == Ran::returned, state);
    }
    dir.restore();
    return s;
}

struct Reach {
    HelpPlace place;
    std::vector<int> keys;  // from the start of the program
};

class ConfHelp : public ::testing::TestWithParam<Reach> {};

TEST_P(ConfHelp, NamesExactlyTheKeysThatActAndLeavesNoTrace) {
    const HelpPlaceDir dir(conf_files);
    help_check_place(GetParam().place, GetParam().keys,
                     [&](const std::vector<int>& keys) { return conf_run(dir, keys); });
}

INSTANTIATE_TEST_SUITE_P(Places, ConfHelp,
                         ::testing::Values(Reach{HelpPlace::conf_settings, {}}, Reach{HelpPlace::conf_video, {'V'}},
                                           Reach{HelpPlace::conf_line_end, {'E'}}, Reach{HelpPlace::conf_format, {'F'}},
                                           Reach{HelpPlace::conf_printer, {'C'}},
                                           Reach{HelpPlace::conf_file_picker,
                                                 {key::f7, key::enter, key::down, key::down, key::down}}),
                         [](const ::testing::TestParamInfo<Reach>& i) { return help_test_name(i.param.place); });

}  // namespace
