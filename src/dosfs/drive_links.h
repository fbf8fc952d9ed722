// Where the host links (symbolic links) inside a drive may lead. The host settings choose;
// beneath by default.
#pragma once

namespace host {

enum class DriveLinks {
    beneath,  // a link is followed only while it stays beneath the drive's root
    follow,   // every link is followed, wherever it leads
};

}  // namespace host
