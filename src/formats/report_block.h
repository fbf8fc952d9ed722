// The blocks of the report file (Search > Zemra report): for each file, its path, number of
// scenes, kind and reel information. Pure: the report's flow writes them through the output file.
#pragma once

#include <string>

#include "model/reel_info.h"

namespace zemra {

// One file as the report shows it.
struct ReportEntry {
    bool is_log = true;
    int scenes = 0;
    model::ReelInfo reel{};
};

// The report's block for one file, as its two texts (newlines as "\n").
std::string report_block_first(const std::string& path, const ReportEntry& e);
std::string report_block_second(const ReportEntry& e);

}  // namespace zemra
