// (stub, to be written)
#include "screen/editors.h"
namespace screen {
void keyboard_flush(Screen& s) { while (key_waiting(s)) key_read(s); }
int path_file_name(const char* path) {
    int i = 0; for (int j = 0; path[j]; ++j) if (path[j] == '\\' || path[j] == ':') i = j + 1;
    return i;
}
}  // namespace screen
