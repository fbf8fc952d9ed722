// The reel information of a log: who and what the reel or tape is for (the same 138 bytes in
// memory and in log and pick list files).
#pragma once

#include <cstddef>
#include <cstdint>

namespace model {

#pragma pack(push, 1)
struct ReelInfo {
    char id_number[4] = {};  // up to 3 characters
    char code[7] = {};       // up to 6
    char project[31] = {};   // up to 30 each
    char producer[31] = {};
    char location[31] = {};
    char client[31] = {};
    int8_t month = 0;  // 0-12 as entered; 0/0/0 is no date
    int8_t day = 0;    // 0-31
    int8_t year = 0;   // two-digit year
};
#pragma pack(pop)
static_assert(sizeof(ReelInfo) == 138);
static_assert(offsetof(ReelInfo, code) == 4);
static_assert(offsetof(ReelInfo, project) == 11);
static_assert(offsetof(ReelInfo, producer) == 42);
static_assert(offsetof(ReelInfo, location) == 73);
static_assert(offsetof(ReelInfo, client) == 104);
static_assert(offsetof(ReelInfo, month) == 135);
static_assert(offsetof(ReelInfo, day) == 136);
static_assert(offsetof(ReelInfo, year) == 137);

// All 138 bytes zero: six empty texts and the date 00/00/00.
void reel_info_clear(ReelInfo& r);

}  // namespace model
