// The frames of the scenes: beside the list when the terminal is larger than 80x25 (right of
// column 80, or below row 25), the in point's frame of the scene under the cursor and under it
// the scene's last frame, with their time codes; and on P, a window over the list with both, as
// large as the screen allows, which ESC or P closes, giving back the very same screen. The
// frames come from the frame helper (the host's `frames` link) off the key path: moving the
// cursor never waits for them, and a picture replaces the one before once it is there. Without
// media or with pictures off nothing of this is drawn and P does nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "host/host.h"
#include "scenes/editor.h"
#include "state/state.h"

namespace zemra {

// Whether pictures can be shown: media is known and the terminal draws pictures.
bool pictures_on(Zemra& z);

// While it lives (the scene list editor), the panel beside the list follows the cursor; at its
// end the pictures go.
class PicturePanel {
public:
    explicit PicturePanel(Zemra& z);
    ~PicturePanel();
    PicturePanel(const PicturePanel&) = delete;
    PicturePanel& operator=(const PicturePanel&) = delete;

    // Before each wait for a key: asks for the frames of the scene under the cursor when it, or
    // the room beside the screen, changed.
    void follow();
    // An answer came, or the terminal's size changed.
    void answers();
    // Puts the panel's pictures back (after the picture window).
    void show();

private:
    Zemra& z_;
    bool active_ = false;
    int scene_ = -1;
    model::Timecode in_{}, out_{};
    int cols_ = 0, rows_ = 0;
    uint64_t asked_ = 0;  // the tag base of the asks standing
    std::vector<host::Picture> shown_;
};

// The editor's key for the picture window: P.
const std::vector<EditorBinding>& picture_editor_bindings();

// The picture window of a scene (P in the list).
void picture_window(Zemra& z, int scene);

}  // namespace zemra
