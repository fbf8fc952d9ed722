// Feeds arbitrary files of up to 300 bytes to both configuration readers. A file either loads
// whole, giving settings that pass every check again after encoding, or changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "config/config.h"

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

// The record a reader gave must survive encoding and checking unchanged.
void check_reloads(const config::ConfigRecord& r) {
    const auto image = config::config_encode(r);
    config::ConfigRecord again = config::main_program_defaults();
    require(config::config_check_apply(config::config_words(image), again));
    require(again == r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size > 300) return 0;
    const std::string file(reinterpret_cast<const char*>(data), size);
    const config::ConfigReader read = [&](const std::string&, std::size_t limit) {
        config::FileBytes f;
        f.bytes = file.substr(0, limit);
        return f;
    };

    for (const auto& start : {config::main_program_defaults(), config::config_program_defaults()}) {
        config::ConfigRecord r = start;
        if (config::config_load("ZM.CFG", read, r)) {
            require(size == config::file_size);
            check_reloads(r);
            // The rate of new logs is always a rate: 0 to 3.
            require(r.new_log_rate >= 0 && r.new_log_rate <= 3);
            // A version-3000 file keeps the serial settings it found.
            const int version = data[2] | (data[3] << 8);
            if (version == config::oldest_version) {
                require(r.baud_rate == start.baud_rate && r.parity == start.parity && r.stop_bits == start.stop_bits &&
                        r.data_bits == start.data_bits);
            }
        } else {
            require(r == start);
        }

        r = start;
        if (config::config_load_v2("ZM.CFG", read, r)) {
            check_reloads(r);
            require(r.printer_choice >= 0 && r.printer_choice <= 2);
            require(r.baud_rate == start.baud_rate && r.parity == start.parity && r.stop_bits == start.stop_bits &&
                    r.data_bits == start.data_bits);
        } else {
            require(r == start);
        }
    }
    return 0;
}
