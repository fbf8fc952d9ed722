// Printer targets from the host settings, their defaults, and the table of a host's printers.
#include "printer/printer.h"

namespace host {

namespace {

struct KindName {
    PrinterKind kind;
    std::string_view prefix;  // what comes before the colon
};

// Both directions search this table: printer_target_parse goes from prefix to kind,
// printer_target_text from kind to prefix. A new kind needs a row here and a case in
// printer_port_for.
constexpr std::array<KindName, 4> kind_names = {{
    {PrinterKind::cups, "cups"},
    {PrinterKind::parallel, "parallel"},
    {PrinterKind::serial, "serial"},
    {PrinterKind::file, "file"},
}};

// The value without blanks and tabs at either end.
std::string_view trimmed(std::string_view v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    return v;
}

}  // namespace

// Splits at the first colon only, so " file:/tmp/a:b " is trimmed and gives kind file with
// "/tmp/a:b". Blanks beside the colon are kept: "file :x" has the prefix "file " and matches no
// kind.
std::optional<PrinterTarget> printer_target_parse(std::string_view value) {
    value = trimmed(value);
    if (value == "cups") return PrinterTarget{PrinterKind::cups, {}};
    const size_t colon = value.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view prefix = value.substr(0, colon);
    const std::string_view rest = value.substr(colon + 1);
    // A zero byte can't be part of a host path or a queue name.
    if (rest.empty() || rest.find('\0') != std::string_view::npos) return std::nullopt;
    for (const auto& k : kind_names)
        if (prefix == k.prefix) return PrinterTarget{k.kind, std::string(rest)};
    return std::nullopt;
}

std::string printer_target_text(const PrinterTarget& t) {
    for (const auto& k : kind_names)
        if (k.kind == t.kind) {
            // Without this case the default queue would be written as "cups:", which
            // printer_target_parse rejects for its empty rest.
            if (t.kind == PrinterKind::cups && t.where.empty()) return "cups";
            return std::string(k.prefix) + ":" + t.where;
        }
    return {};
}

std::optional<PrinterTarget> printer_target_default(std::string_view name) {
    if (name == "lpt1" || name == "prn") return PrinterTarget{PrinterKind::cups, {}};
    if (name == "lpt2") return PrinterTarget{PrinterKind::parallel, "/dev/lp1"};
    if (name == "lpt3") return PrinterTarget{PrinterKind::parallel, "/dev/lp2"};
    // The character before the name's digit is the device number: "com1" gives '0' and so
    // /dev/ttyS0, "com4" gives /dev/ttyS3.
    if (name.size() == 4 && name.substr(0, 3) == "com" && name[3] >= '1' && name[3] <= '4')
        return PrinterTarget{PrinterKind::serial, std::string("/dev/ttyS") + static_cast<char>(name[3] - 1)};
    return std::nullopt;
}

std::unique_ptr<PrinterPort> printer_port_for(const PrinterTarget& t, std::string_view port_name) {
    switch (t.kind) {
        case PrinterKind::cups: return cups_port(t.where, std::string(port_name));
        case PrinterKind::parallel: return parallel_port(t.where);
        case PrinterKind::serial: return serial_port(t.where);
        case PrinterKind::file: return file_port(t.where);
    }
    return nullptr;
}

Printers::Printers() {
    // The result is dereferenced unchecked, here and in configure, so every entry of printer_names
    // must have a default in printer_target_default.
    for (size_t i = 0; i < printer_names.size(); ++i) targets_[i] = *printer_target_default(printer_names[i]);
}

Printers::~Printers() {
    for (auto& p : ports_)
        if (p) p->end_printout();
}

int Printers::index_of(std::string_view name) {
    for (size_t i = 0; i < printer_names.size(); ++i)
        if (printer_names[i] == name) return static_cast<int>(i);
    return -1;
}

std::vector<std::string> Printers::configure(const std::map<std::string, std::string>& values) {
    std::vector<std::string> rejected;
    for (size_t i = 0; i < printer_names.size(); ++i) {
        const std::string name(printer_names[i]);
        // Starts from the default, not from the current target, so a name missing from a later
        // call's values goes back to its default.
        PrinterTarget t = *printer_target_default(name);
        if (const auto it = values.find(name); it != values.end()) {
            if (auto parsed = printer_target_parse(it->second))
                t = *parsed;
            else
                rejected.push_back(name + "=" + it->second);
        }
        // Runs for every name, even when the target stays the same: open printouts end, ports
        // placed by set_port are dropped, and pointers got earlier from port() become invalid.
        set_target(name, t);
    }
    return rejected;
}

std::optional<PrinterTarget> Printers::target(std::string_view name) const {
    const int i = index_of(name);
    if (i < 0) return std::nullopt;
    return targets_[i];
}

bool Printers::set_target(std::string_view name, const PrinterTarget& t) {
    const int i = index_of(name);
    if (i < 0) return false;
    // The printout must end while its port still exists; the reset below then makes port() build
    // one from the new target.
    if (ports_[i]) ports_[i]->end_printout();
    targets_[i] = t;
    ports_[i].reset();
    return true;
}

// targets_ stays as it was, so target() still reports the old target. The given port serves until
// set_target or configure drops it; a null one makes port() build from the target again.
bool Printers::set_port(std::string_view name, std::unique_ptr<PrinterPort> port) {
    const int i = index_of(name);
    if (i < 0) return false;
    if (ports_[i]) ports_[i]->end_printout();
    ports_[i] = std::move(port);
    return true;
}

PrinterPort* Printers::port(std::string_view name) {
    const int i = index_of(name);
    if (i < 0) return nullptr;
    // Made once and kept, so repeated calls return the same port and a printout can span them.
    if (!ports_[i]) ports_[i] = printer_port_for(targets_[i], printer_names[i]);
    return ports_[i].get();
}

}  // namespace host
