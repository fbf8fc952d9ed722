// The text matcher on its own: no screen, no program state.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "model/flags.h"
#include "searchcore/match.h"

namespace {

using model::MatchOptions;
using zemra::match_text;

constexpr MatchOptions ignore_case{false, false}, match_case{true, false};
constexpr MatchOptions ignore_word{false, true}, match_word{true, true};

struct MatchCase {
    const char* text;
    const char* search;
    MatchOptions options;
    std::optional<size_t> found;
};

const MatchCase cases[] = {
    // An empty search text: at 0 of every text with case respected, nowhere with case ignored.
    {"anything", "", match_case, 0},
    {"", "", match_case, 0},
    {"anything", "", ignore_case, std::nullopt},
    {"", "", ignore_case, std::nullopt},
    // Case.
    {"old tape", "TAPE", ignore_case, 4},
    {"Tape 2", "TAPE", ignore_case, 0},
    {"old tape", "TAPE", match_case, std::nullopt},
    {"TAPE TAPE", "TAPE", match_case, 0},
    {"a TaPe", "tApE", ignore_case, 2},
    // Only a-z fold: accented bytes (code page 437: 0x82 é, 0x90 É) compare as they are.
    {"caf\x82", "CAF\x90", ignore_case, std::nullopt},
    {"caf\x82", "CAF\x82", ignore_case, 0},
    {"[x]", "{X}", ignore_case, std::nullopt},  // brackets are not braces in any case
    {"@", "`", ignore_case, std::nullopt},
    // The first letters agree at several places; the whole text decides.
    {"tatatape", "TAPE", ignore_case, 4},
    {"tap", "TAPE", ignore_case, std::nullopt},
    // Whole words: only the first occurrence is looked at.
    {"the cat sat", "cat", ignore_word, 4},
    {"concatenate", "cat", ignore_word, std::nullopt},
    {"concatenate the cat", "cat", ignore_word, std::nullopt},
    {"cat at the start", "CAT", ignore_word, 0},
    {"at the end a cat", "cat", match_word, 13},
    {"cat", "cat", match_word, 0},
    {"cat9", "cat", ignore_word, std::nullopt},
    {"_cat_", "cat", ignore_word, 1},
    {"\x82"
     "cat\x82",
     "cat", ignore_word, 1},  // bytes of 128 and above separate words
    {"the CAT", "cat", match_word, std::nullopt},
    // An empty search text with whole words: at 0 unless a letter or digit follows.
    {" x", "", match_word, 0},
    {"x", "", match_word, std::nullopt},
};

TEST(MatchText, Table) {
    for (const MatchCase& c : cases) {
        EXPECT_EQ(match_text(c.text, c.search, c.options), c.found)
            << '"' << c.text << "\" / \"" << c.search << "\" case " << c.options.match_case << " word "
            << c.options.whole_word;
    }
}

TEST(MatchText, TextIsTakenByLengthNotByTerminator) {
    // A description field filled to its end has no zero; the caller gives its length.
    const std::string full(57, 'x');
    EXPECT_EQ(match_text(full, std::string(57, 'X'), ignore_case), 0u);
    EXPECT_EQ(match_text(full, std::string(58, 'x'), match_case), std::nullopt);
    EXPECT_EQ(match_text(full, std::string(58, 'x'), ignore_case), std::nullopt);
}

// The scan over many records at once finds what the matcher finds, wherever in the run of bytes
// the text stands (the scan works in steps of many bytes, with a piece left at the end).
// Both lane widths, where the processor has both.
class TextScan : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { was_ = zemra::text_scan_wide_lanes(GetParam()); }
    void TearDown() override { zemra::text_scan_wide_lanes(was_); }
    bool was_ = true;
};
INSTANTIATE_TEST_SUITE_P(Lanes, TextScan, ::testing::Values(true, false),
                         [](const auto& i) { return i.param ? "Wide" : "Narrow"; });

TEST_P(TextScan, FindsWhatTheMatcherFindsAtEveryPlace) {
    for (const MatchCase& c : cases) {
        if (c.options.whole_word || c.search[0] == 0) continue;
        const std::string text = c.text;
        for (size_t lead = 0; lead < 140; lead += 7) {
            const std::string padded = std::string(lead, '.') + text;
            std::vector<uint8_t> bytes(padded.begin(), padded.end());  // exactly sized: no reading past it
            const zemra::TextScan scan(c.search, c.options.match_case);
            const size_t got = scan.next(bytes.data(), bytes.size(), 0);
            const std::optional<size_t> want = match_text(padded, c.search, c.options);
            EXPECT_EQ(got == zemra::TextScan::none ? std::nullopt : std::optional<size_t>(got), want)
                << '"' << c.text << "\" / \"" << c.search << "\" lead " << lead;
        }
    }
}

TEST_P(TextScan, EveryPlaceInTurnAndNothingPastTheEnd) {
    const std::vector<size_t> places{0, 14, 29, 61, 96, 125, 190, 252};  // across steps, and at the end
    std::vector<uint8_t> bytes(256, 'x');
    for (const size_t p : places) std::memcpy(bytes.data() + p, p % 2 ? "TaPe" : "tApE", 4);
    bytes[200] = 'T' ^ 0x80, bytes[201] = 'A', bytes[202] = 'P', bytes[203] = 'E';  // no letter above 127
    for (const bool match_case : {false, true}) {
        const zemra::TextScan scan("tape", match_case);
        std::vector<size_t> found;
        for (size_t q = scan.next(bytes.data(), bytes.size(), 0); q != zemra::TextScan::none;
             q = scan.next(bytes.data(), bytes.size(), q + 1))
            found.push_back(q);
        EXPECT_EQ(found, match_case ? std::vector<size_t>{} : places);
        // A text cut by the end of the bytes is not there.
        EXPECT_EQ(scan.next(bytes.data(), 255, 191), zemra::TextScan::none);
        EXPECT_EQ(scan.next(bytes.data(), 256, 191), match_case ? zemra::TextScan::none : 252u);
    }
    const zemra::TextScan exact("TaPe", true);
    EXPECT_EQ(exact.next(bytes.data(), bytes.size(), 0), 29u);
    EXPECT_EQ(zemra::TextScan("", false).next(bytes.data(), bytes.size(), 0), zemra::TextScan::none);
}

TEST(MatchText, SearchOptionsComeFromTheSearchBitsOnly) {
    EXPECT_EQ(zemra::search_match_options({}), ignore_case);
    EXPECT_EQ(zemra::search_match_options({model::SearchFlag::match_case}), match_case);
    EXPECT_EQ(zemra::search_match_options({model::SearchFlag::whole_words}), ignore_word);
    EXPECT_EQ(zemra::search_match_options({model::SearchFlag::ask}), ignore_case);
}

}  // namespace
