// A menu descriptor as plain values, for tables of the menus a program declares.
#pragma once

#include <ostream>
#include <string>

#include "screen/dialogs.h"
#include "screen/screen.h"

namespace zmtest {

// Keeps the menu's texts as std::string, so the defaulted == compares them by content along with
// the numbers.
struct MenuValues {
    int left, top, right, bottom;
    int count, current;
    int title_column, title_width;
    std::string items, hot_keys;
    bool operator==(const MenuValues&) const = default;
};

// Fills the aggregate by position, so the order here has to follow the members of MenuValues: two
// ints swapped would still compile.
inline MenuValues values_of(const screen::PopupMenu& m) {
    return {m.left, m.top, m.right, m.bottom, m.count, m.current, m.title_column, m.title_width, m.items, m.hot_keys};
}

inline std::ostream& operator<<(std::ostream& o, const MenuValues& v) {
    return o << "box (" << v.left << ", " << v.top << ") to (" << v.right << ", " << v.bottom << "), " << v.count
             << " items, current " << v.current << ", title " << v.title_column << "/" << v.title_width << ", items \""
             << v.items << "\", hot keys \"" << v.hot_keys << "\"";
}

}  // namespace zmtest

namespace screen {

// Has to stand in namespace screen: GoogleTest finds PrintTo by argument-dependent lookup, in the
// namespace of MenuResult.
inline void PrintTo(const MenuResult& r, std::ostream* o) {
    switch (r.end) {
        case MenuEnd::item: *o << "item " << r.value; break;
        case MenuEnd::escape: *o << "the ESC after the items"; break;
        case MenuEnd::key: *o << "key with scan code " << r.value; break;
    }
}

}  // namespace screen
