// The scene rows of the list window, for every value a time-code field can hold.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "state/list_view.h"
#include "support/zemra_fixture.h"

namespace {

using namespace zmtest;

TEST(SceneDraw, RowsMatchTheirFormatsForEverySignedByte) {
    ZemraEnv e;
    model::SceneRecord& r = e.z->doc.list.scenes[41];
    std::strcpy(r.description, "a description");
    std::strcpy(r.reel_id, "R7");
    std::strcpy(r.reel_code, "CAM-A");
    r.scene_flags = model::flag_video | model::flag_audio2;
    // The counter is an int because an int8_t could never pass 127 and end the loop.
    for (int v = -128; v <= 127; ++v) {
        // Both values cover the whole signed range: for v = -128, 127 - v is 255 and wraps to -1;
        // for v = 127 it is 0.
        const int8_t b = static_cast<int8_t>(v), c = static_cast<int8_t>(127 - v);
        // The two values alternate differently in each field, so mixed-up fields show.
        r.in_point = {b, c, b, c};
        r.out_point = {c, b, c, b};
        r.duration = {b, b, c, c};
        // Index 41 prints as scene 42, and list row 3 covers screen rows 6 and 7.
        zemra::scene_draw(*e.z, 3, 41);
        char first[128], second[128];
        std::snprintf(first, sizeof first, "%3d %02d:%02d:%02d:%02d   %s", 42, b, c, b, c, r.description);
        std::snprintf(second, sizeof second, "    %02d:%02d:%02d:%02d   -%02d:%02d:%02d:%02d-    %s    %s    %s", c, b,
                      c, b, b, b, c, c, "V A2   ", "R7", "CAM-A");
        std::string want1 = first, want2 = second;
        // A value such as -128 takes four places and shifts the rest of the row, so the padding is
        // worked out after formatting.
        want1.resize(80, ' ');
        want2.resize(80, ' ');
        ASSERT_EQ(e.row(6), want1) << v;
        ASSERT_EQ(e.row(7), want2) << v;
    }
}

}  // namespace
