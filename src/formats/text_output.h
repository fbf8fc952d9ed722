// The text and merge files of the scene list, as texts: the text file's reel information block
// and two lines for each scene, the merge file's one line of quoted fields for each scene. Pure:
// the File menu's exports ask for the file and write these texts through the output file.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/reel_info.h"
#include "model/scene.h"

namespace zemra {

// The texts of the exports, each with its newlines: the text file's reel information block (seven
// lines), the text file's two lines of the scene at position (from 1), and the scene's merge line.
std::string text_reel_block(const model::ReelInfo& r);
// Drop-frame time codes (rate) have ';' before their frames.
std::string text_scene_first_line(const model::SceneRecord& s, int position,
                                  model::FrameRate rate = model::FrameRate::fps30);
std::string text_scene_second_line(const model::SceneRecord& s, model::FrameRate rate = model::FrameRate::fps30);
std::string merge_scene_line(const model::SceneRecord& s);

// The texts of a whole text file in the order they are written: the reel information block, then
// the first and the second line of each scene (of the marked ones only when marked_only), each
// numbered by its place in the list.
std::vector<std::string> text_file_texts(std::span<const model::SceneRecord> scenes, const model::ReelInfo& reel,
                                         bool marked_only, model::FrameRate rate = model::FrameRate::fps30);
// The texts of a whole merge file: the line of each scene (of the marked ones when marked_only).
std::vector<std::string> merge_file_texts(std::span<const model::SceneRecord> scenes, bool marked_only);

// A text as a DOS text file holds it: every newline a carriage return and a line feed, nothing
// else added.
std::string dos_text_bytes(std::string_view text);

}  // namespace zemra
