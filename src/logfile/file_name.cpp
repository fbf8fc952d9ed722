#include <string>

#include "logfile/logfile.h"
#include "screen/file_name.h"
#include "screen/text.h"

namespace zemra {

int file_name_prompt(Zemra& z, char (&path)[81]) {
    std::string p = path;
    if (screen::file_name_ask(z.scr, p, z.startup_directory) != 1) return 0;
    screen::copy_field(path, p);
    return 1;
}

}  // namespace zemra
