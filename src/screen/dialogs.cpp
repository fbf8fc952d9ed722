// (stub, to be written)
#include "screen/dialogs.h"
namespace screen {
const std::vector<std::string>& main_prompt_texts() { static std::vector<std::string> t(18); return t; }
void prompt_text(Screen&, const char*, uint8_t) {}
void prompt_show(Screen&, int) {}
void prompt_show_text(Screen&, const char*) {}
void message_box(Screen&, const char*) {}
int ask_yes_no(Screen&, int) { return 0; }
int ask_line(Screen&, const char*, char*, int) { return 0; }
int ask_choice(Screen&, const char*, const char*) { return 255; }
int key_index(int, const char*) { return 0; }
void popup_open(Screen&, const PopupMenu&, SaveBuffer&) {}
int popup_run(Screen& s, PopupMenu&) { int k = key_read(s); return k >= 256 ? k - 256 : k; }
void popup_close(Screen&, const PopupMenu&, const SaveBuffer&) {}
void menu_title_mark(Screen&, const PopupMenu&) {}
void menu_bar_show(Screen&) {}
}  // namespace screen
