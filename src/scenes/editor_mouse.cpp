/*
 * Turns mouse events into the keys the editor already understands, trying the wheel first, then
 * the menu bar, then a click on a scene.
 */
#include "scenes/editor_mouse.h"

#include <memory>

#include "host/keys.h"
#include "screen/mouse.h"

namespace zemra {

screen::MouseMap editor_mouse(Zemra& z) {
    // Copies of the returned function share this one value. z is held by reference and must
    // outlive them.
    auto last_clicked = std::make_shared<int>(-1);
    return [&z, last_clicked](const host::MouseEvent& e) -> std::vector<int> {
        if (std::vector<int> w = screen::mouse_wheel(e); !w.empty()) return w;
        if (const int k = screen::menu_bar_key(z.scr, e); k != 0) return {k};
        // Scene row r of the window stands on screen rows 2r and 2r + 1.
        if (!screen::mouse_click(e) || e.row < 2 || e.row > 2 * model::list_rows + 1) return {};
        const model::SceneList& l = z.doc.list;
        const int row = e.row / 2;
        // With the window's top at 20, screen row 7 is list row 3, scene 22.
        const int scene = l.top() + row - 1;
        if (scene >= l.count()) return {};
        const bool again = *last_clicked == scene && l.cursor_scene() == scene;
        *last_clicked = scene;
        if (again) return {host::key::enter};
        return screen::mouse_moves(l.cursor_row(), row);
    };
}

}  // namespace zemra
