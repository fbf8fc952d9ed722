// (stub, to be written)
#include "scenes/editor.h"
namespace zemra {
int scene_editor(Zemra&) { return 27; }
void list_draw(Zemra&, int) {}
void scene_draw(Zemra&, int, int) {}
void scene_slot_clear(Zemra&, int) {}
int list_navigate(Zemra& z, int) { return z.list.top_scene; }
void mark_toggle(Zemra&, int) {}
}  // namespace zemra
