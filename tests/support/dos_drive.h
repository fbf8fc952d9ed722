// The DOS drive layer alone over a fresh host directory: drive C: is the directory, removed with
// everything in it when the test ends.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "dosfs/dos_fs.h"
#include "support/temp_dir.h"

namespace zmtest {

struct DosDrive {
    DosDrive() { dos.start(dir.path); }
    // A file of drive C: given relative to its root with "/".
    void put(const std::string& rel, const std::vector<uint8_t>& b) const {
        std::ofstream f(dir.path + "/" + rel, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }

    TempDir dir;
    host::DosFs dos;
};

}  // namespace zmtest
