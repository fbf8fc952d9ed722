/*
 * Builds a file's report entry as two texts, the first from its path, scene count and kind, the
 * second from its reel information.
 */
#include "formats/report_block.h"

#include <cstdio>

#include "formats/fields.h"

namespace zemra {

std::string report_block_first(const std::string& path, const ReportEntry& e) {
    return "\nFile:  " + path + "\nNumber of scenes:  " + std::to_string(e.scenes) +
           "\nZemra Type:  " + (e.is_log ? "LOG" : "PIK") + "\n";
}

std::string report_block_second(const ReportEntry& e) {
    const model::ReelInfo& r = e.reel;
    char date[32];
    // Pads to two digits, so month 6 prints as 06, but checks no ranges.
    std::snprintf(date, sizeof date, "%02d/%02d/%02d", r.month, r.day, r.year);
    // Stops at the field's size, so a text without an ending zero cannot run into the next field.
    auto text = [](const char* f, size_t n) { return field_string(f, n); };
    return "ID #:  " + text(r.id_number, sizeof r.id_number) + "\nCode:  " + text(r.code, sizeof r.code) +
           "\nProject:  " + text(r.project, sizeof r.project) + "\nProducer:  " + text(r.producer, sizeof r.producer) +
           "\nLocation:  " + text(r.location, sizeof r.location) + "\nClient:  " + text(r.client, sizeof r.client) +
           "\nDate:  " + date + "\n";
}

}  // namespace zemra
