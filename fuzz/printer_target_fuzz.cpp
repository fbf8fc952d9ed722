// Printer target values from the host settings: any bytes either give no target or a target
// whose text parses back to the same target.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "printer/printer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view value(reinterpret_cast<const char*>(data), size);
    const auto t = host::printer_target_parse(value);
    if (t) {
        if (t->kind != host::PrinterKind::cups && t->where.empty()) std::abort();
        if (host::printer_target_parse(host::printer_target_text(*t)) != t) std::abort();
    }
    return 0;
}
