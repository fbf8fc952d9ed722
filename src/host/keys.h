// Key codes of the PC key stream as whole keys: an ordinary character is its byte (0-255); an
// extended key is ext(scan code), i.e. 256 + the PC scan code.
#pragma once

namespace host::key {

constexpr int ext(int scan) { return 0x100 | scan; }
constexpr bool is_ext(int k) { return k >= 0x100; }
constexpr int scan(int k) { return k & 0xFF; }

constexpr int enter = 13, esc = 27, backspace = 8, tab = 9, ctrl_r = 18, ctrl_s = 19;

constexpr int alt_q = ext(16), alt_w = ext(17), alt_e = ext(18), alt_r = ext(19), alt_t = ext(20);
constexpr int alt_y = ext(21), alt_u = ext(22), alt_i = ext(23), alt_o = ext(24), alt_p = ext(25);
constexpr int alt_a = ext(30), alt_s = ext(31), alt_d = ext(32), alt_f = ext(33), alt_g = ext(34);
constexpr int alt_h = ext(35), alt_j = ext(36), alt_k = ext(37), alt_l = ext(38);
constexpr int alt_z = ext(44), alt_x = ext(45), alt_c = ext(46), alt_v = ext(47), alt_b = ext(48);
constexpr int alt_n = ext(49), alt_m = ext(50);

constexpr int f1 = ext(59), f2 = ext(60), f3 = ext(61), f4 = ext(62), f5 = ext(63), f6 = ext(64);
constexpr int f7 = ext(65), f8 = ext(66), f9 = ext(67), f10 = ext(68), f11 = ext(133), f12 = ext(134);
constexpr int shift_f11 = ext(135), shift_f12 = ext(136);

constexpr int home = ext(71), up = ext(72), pgup = ext(73), left = ext(75), right = ext(77);
constexpr int end = ext(79), down = ext(80), pgdn = ext(81), ins = ext(82), del = ext(83);
constexpr int ctrl_left = ext(115), ctrl_right = ext(116);

// Not a key of the PC keyboard: a mouse report, which the host's mouse queue holds (the scan
// code FFh is no key's).
constexpr int mouse = ext(0xFF);

}  // namespace host::key

// The same extended keys as plain scan codes, the form in which menus and editors report them.
namespace host::scan {

constexpr int f2 = 60, f3 = 61, f4 = 62, f5 = 63, f6 = 64, f7 = 65, f8 = 66, f9 = 67, f10 = 68;
constexpr int home = 71, up = 72, pgup = 73, left = 75, right = 77, end = 79, down = 80, pgdn = 81;
constexpr int del = 83, ctrl_left = 115, ctrl_right = 116, shift_f11 = 135, shift_f12 = 136;
constexpr int alt_e = 18, alt_s = 31, alt_f = 33, alt_u = 22, alt_x = 45;

constexpr bool is_function_key(int code) { return code >= f5 && code <= f8; }  // F5 to F8

}  // namespace host::scan

namespace host::key {

// PC scan code of ALT with a letter (A-Z, either case); 0 for anything else.
int alt_letter_scan(int ch);

}  // namespace host::key
