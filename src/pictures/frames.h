// Frames of a media file: opened with libavformat, decoded with libavcodec, scaled to RGB with
// libswscale. A frame is asked for by its number (0 is the media's first frame); the reader
// seeks to the key frame before it and decodes up to it, and reads on without a seek when the
// frame asked for lies a little after the last one given.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pictures {

// An RGB picture, three bytes a pixel, rows one after the other.
struct Rgb {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    const uint8_t* at(int x, int y) const { return &pixels[static_cast<size_t>((y * width + x) * 3)]; }
};

class MediaReader {
public:
    MediaReader();
    ~MediaReader();
    MediaReader(const MediaReader&) = delete;
    MediaReader& operator=(const MediaReader&) = delete;

    // Opens a media file; false (with why in error()) when it has no video that can be decoded.
    bool open(const std::string& path);
    bool is_open() const;
    const std::string& path() const { return path_; }
    const std::string& error() const { return error_; }

    // Frames a second of the video (0 when unknown).
    double frames_per_second() const;
    // The media's own start time code (its "timecode" tag); empty when it has none.
    const std::string& timecode_tag() const { return timecode_; }
    // The frame's picture, scaled to fit within max_width x max_height with its shape kept
    // (0: its own size); nothing when the media has no such frame.
    std::optional<Rgb> frame(long number, int max_width = 0, int max_height = 0);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_, error_, timecode_;
};

// The size of a picture of width x height fitted into box_w x box_h, its shape kept; at least 1x1.
void fit_size(int width, int height, int box_w, int box_h, int& out_w, int& out_h);

}  // namespace pictures
