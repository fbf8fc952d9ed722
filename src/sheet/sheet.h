// The shot list with pictures (zemra-tool sheet): made where the media libraries are linked, in
// the frame helper, so that the tool itself maps none of them.
#pragma once

#include <string>
#include <vector>

#include "tool/tool.h"

namespace tool {

// `sheet FILE... -o NAME.html`, given its arguments after its name.
int tool_sheet(const std::vector<std::string>& args, ToolIo& io);

}  // namespace tool
