// The help windows of the menus that the menu bar and the search parameters run.
#include "shell/shell.h"

namespace zemra {

void menus_help_set(Zemra& z) {
    z.file_menu.help = screen::HelpPlace::menu_file;
    z.editor_menu.help = screen::HelpPlace::menu_editor;
    z.search_menu.help = screen::HelpPlace::menu_search;
    z.utilities_menu.help = screen::HelpPlace::menu_utilities;
    z.parameters_menu.help = screen::HelpPlace::parameters;
}

}  // namespace zemra
