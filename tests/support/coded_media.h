// Test media whose every frame's colour tells its number: frame N is one flat colour, red
// 16 * (N mod 16) + 8, green 16 * (N / 16 mod 16) + 8, blue 16 * (N / 256 mod 16) + 8, stored
// without loss (FFV1 in Matroska) with a start time code. Made with ffmpeg's geq filter; a test
// skips when ffmpeg is missing.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace coded_media {

// The media to make.
struct Media {
    const char* rate;      // ffmpeg's frame rate: "25", "30000/1001"
    int frames;            // how many
    const char* timecode;  // the start time code tag ("" for none)
};

inline bool ffmpeg_there() { return std::system("command -v ffmpeg >/dev/null 2>&1") == 0; }

// Makes the media at path; false when ffmpeg failed.
inline bool make(const std::string& path, const Media& s) {
    std::string cmd = std::string("ffmpeg -v error -y -f lavfi -i \"color=black:s=64x48:r=") + s.rate +
                      ",format=rgb24,geq=r='mod(N\\,16)*16+8':g='mod(floor(N/16)\\,16)*16+8':b='mod(floor(N/256)"
                      "\\,16)*16+8'\" -frames:v " +
                      std::to_string(s.frames) + " -c:v ffv1 ";
    if (*s.timecode) cmd += std::string("-timecode '") + s.timecode + "' ";
    cmd += "'" + path + "' </dev/null";
    return std::system(cmd.c_str()) == 0;
}

inline uint32_t colour_of(long n) {
    const uint32_t r = static_cast<uint32_t>(n % 16) * 16 + 8, g = static_cast<uint32_t>(n / 16 % 16) * 16 + 8,
                   b = static_cast<uint32_t>(n / 256 % 16) * 16 + 8;
    return r << 16 | g << 8 | b;
}

// The frame a colour tells (the nearest step of each channel); -1 when a channel is more than
// `slack` off every step.
inline long frame_of(uint32_t rgb, int slack = 5) {
    long n = 0, mul = 1;
    for (int sh : {16, 8, 0}) {
        const int v = static_cast<int>(rgb >> sh) & 0xFF;
        const int step = static_cast<int>(std::lround((v - 8) / 16.0));
        if (step < 0 || step > 15 || std::abs(v - (step * 16 + 8)) > slack) return -1;
        n += step * mul;
        mul *= 16;
    }
    return n;
}

}  // namespace coded_media
