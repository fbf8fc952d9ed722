// The CSV export read by outside readers: Python's csv module, and a spreadsheet (LibreOffice,
// headless) that imports it and writes it out again. Each test skips when its reader is missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "formats/fields.h"
#include "formats/log_format.h"
#include "interchange/generated_log.h"
#include "interchange/interchange.h"
#include "support/temp_dir.h"

namespace {

using Json = nlohmann::json;
using Rows = std::vector<std::vector<std::string>>;

bool have(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// Binary mode keeps the bytes as given, and the temporary stream closes at the end of the
// statement, so a program started next finds the whole file on disk.
void write_file(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The cells of a CSV file as Python's csv module reads them.
Rows python_cells(const std::string& csv_path, const zmtest::TempDir& dir) {
    // Each call writes the same cells.json and reads it before returning, so two calls in one
    // expression do not mix their results.
    const std::string out = (dir / "cells.json").string();
    const std::string cmd = "python3 " ZM_READERS_DIR "/csv_cells.py '" + csv_path + "' '" + out + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return Json::parse(zmtest::file_bytes(out)).get<Rows>();
}

// The rows the CSV of f must hold, cell by cell, from the scenes themselves.
Rows expected_cells(const zemra::LogFile& f) {
    Rows rows = {{"Scene", "In", "Out", "Duration", "Description", "Tracks", "Reel ID", "Reel Code", "Marked",
                  "Project", "Producer", "Location", "Client", "Date"}};
    // Takes a pointer and a size because the fields are fixed-width arrays; their PC bytes become
    // UTF-8 before the guard is put on.
    const auto text = [](const char* p, size_t n) {
        return interchange::csv_guard(interchange::pc_to_utf8(zemra::field_view(p, n)));
    };
    for (size_t i = 0; i < f.scenes.size(); ++i) {
        const model::SceneRecord& s = f.scenes[i];
        const model::ReelInfo& r = f.reel;
        // A log has one reel for all its scenes and keeps it in the reel record; in the other kind
        // of file each scene carries its own reel_id and reel_code.
        const std::string id = f.is_log ? zemra::field_string(r.id_number, 4) : zemra::field_string(s.reel_id, 4);
        const std::string code = f.is_log ? zemra::field_string(r.code, 7) : zemra::field_string(s.reel_code, 7);
        // Scene numbers count from 1, and the track letters are joined in a fixed order, so video
        // with the second audio flag gives "VA2". The Date cell is expected empty whatever the
        // reel holds, so this suits logs whose date exports as an empty cell, not tricky_log(),
        // which sets one.
        rows.push_back({std::to_string(i + 1), model::timecode_text(s.in_point), model::timecode_text(s.out_point),
                        model::timecode_text(s.duration),
                        interchange::csv_guard(interchange::pc_to_utf8(model::description_text(s))),
                        std::string(s.scene_flags & model::flag_video ? "V" : "") +
                            (s.scene_flags & model::flag_audio1 ? "A1" : "") +
                            (s.scene_flags & model::flag_audio2 ? "A2" : ""),
                        text(id.data(), id.size()), text(code.data(), code.size()),
                        s.scene_flags & model::flag_marked ? "Yes" : "No", text(r.project, sizeof r.project),
                        text(r.producer, sizeof r.producer), text(r.location, sizeof r.location),
                        text(r.client, sizeof r.client), ""});
    }
    return rows;
}

void expect_cells(const Rows& got, const Rows& want, const std::string& what) {
    // Sizes are asserted before anything is indexed. Rows in the messages count from 1 with the
    // header as row 1, so scene 1 is row 2. An ASSERT here leaves this function only; the caller
    // goes on.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t r = 0; r < want.size(); ++r) {
        ASSERT_EQ(got[r].size(), want[r].size()) << what << " row " << r + 1;
        for (size_t c = 0; c < want[r].size(); ++c)
            EXPECT_EQ(got[r][c], want[r][c]) << what << " row " << r + 1 << " column " << want[0][c];
    }
}

TEST(OutsideReaders, PythonsCsvModuleReadsEveryCellAsTheSceneHoldsIt) {
    if (!have("python3")) GTEST_SKIP() << "python3 is missing";
    zmtest::TempDir dir;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        ictest::Generator g(seed);
        const zemra::LogFile f = g.file(seed % 2 == 1, seed == 6 ? model::max_scenes : 30);
        const std::string path = (dir / "scenes.csv").string();
        write_file(path, interchange::export_csv({"G", f}, {}));
        expect_cells(python_cells(path, dir), expected_cells(f), "seed " + std::to_string(seed));
    }
}

TEST(OutsideReaders, ASpreadsheetImportsTheCsvAndWritesBackTheSameCells) {
    if (!have("soffice")) GTEST_SKIP() << "soffice (libreoffice-calc-nogui) is missing";
    if (!have("python3")) GTEST_SKIP() << "python3 is missing";
    zmtest::TempDir dir;
    ictest::Generator g(77);
    zemra::LogFile f = g.file(false, 120);
    // A description a spreadsheet could take for a formula or a number stays text.
    zemra::field_put(f.scenes[0].description, "=1+1");
    zemra::field_put(f.scenes[1].description, "007");
    zemra::field_put(f.scenes[1].reel_id, "007");
    const std::string in = (dir / "scenes.csv").string();
    write_file(in, interchange::export_csv({"G", f}, {}));
    // Every column imported as text (format 2), UTF-8 (76); written out as UTF-8 CSV.
    const std::string cmd = "cd '" + dir.path + "' && timeout 120 soffice -env:UserInstallation=file://" + dir.path +
                            "/profile --headless --infilter=CSV:44,34,76,1,1/2/2/2/3/2/4/2/5/2/6/2/7/2/8/2/9/2 "
                            "--convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false' "
                            "--outdir '" +
                            dir.path + "/out' scenes.csv >soffice.log 2>&1";
    // The command begins with cd, so scenes.csv and soffice.log are found in the temporary
    // directory; the profile lies there too, apart from the user's own settings.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << zmtest::file_bytes(dir / "soffice.log");
    // The result has the input's file name, so it goes to a directory of its own and cannot be
    // mistaken for the file that was put in.
    const std::string back = (dir / "out" / "scenes.csv").string();
    expect_cells(python_cells(back, dir), expected_cells(f), "the spreadsheet's CSV");

    // And what the spreadsheet wrote imports as the same scenes.
    const interchange::Imported again = interchange::import_csv(zmtest::file_bytes(back), false);
    ASSERT_TRUE(again.file) << again.error;
    ASSERT_EQ(again.file->scenes.size(), f.scenes.size());
    for (size_t i = 0; i < f.scenes.size(); ++i) {
        // This compares PC text with the original, so the import must have taken the guard off
        // "=1+1" and turned the UTF-8 back.
        EXPECT_EQ(model::description_text(again.file->scenes[i]), model::description_text(f.scenes[i])) << i;
        EXPECT_EQ(again.file->scenes[i].in_point, f.scenes[i].in_point) << i;
        EXPECT_EQ(again.file->scenes[i].scene_flags, f.scenes[i].scene_flags) << i;
    }
}

// The file at in converted by LibreOffice headless, with the filters it picks itself, into format
// (xlsx, csv) in the directory out; false (with its log in the test's output) when it fails.
bool soffice_convert(const zmtest::TempDir& dir, const std::string& in, const std::string& format,
                     const std::string& out) {
    // LibreOffice names the result after the input, so t.csv converted to xlsx in x becomes
    // x/t.xlsx, the path the callers open next.
    const std::string cmd = "timeout 120 soffice -env:UserInstallation=file://" + dir.path +
                            "/profile --headless --convert-to " + format + " --outdir '" + out + "' '" + in + "' >'" +
                            dir.path + "/soffice.log' 2>&1";
    const bool ok = std::system(cmd.c_str()) == 0;
    EXPECT_TRUE(ok) << cmd << "\n" << zmtest::file_bytes(dir / "soffice.log");
    return ok;
}

zemra::LogFile tricky_log() {
    zemra::LogFile f;
    zemra::field_put(f.reel.id_number, "007");
    zemra::field_put(f.reel.code, "CAM/2");
    zemra::field_put(f.reel.project, "=2*3");
    zemra::field_put(f.reel.producer, "+44 20 7946 0000");
    zemra::field_put(f.reel.location, "Caf\x82 - quay");
    zemra::field_put(f.reel.client, "@SUM(1,2)");
    f.reel.month = 6, f.reel.day = 15, f.reel.year = 92;
    // The order counts: the formula test finds the second text, "=1+1", by its row. Others would
    // change if the spreadsheet guessed a type: "1.50" and "0042" lose zeros as numbers, and
    // "12:30" becomes a time.
    const char* descriptions[] = {"=SUM(A1:A2)", "=1+1",    "=HYPERLINK(\"http://example.com\",\"go\")",
                                  "-3 dB",       "1.50",    "0042",
                                  "12:30",       "'quoted", "Say \"hi\"; then, go"};
    int second = 0;
    for (const char* d : descriptions) {
        // Scenes last a second and start a second apart, so they follow on without a gap. The
        // first, fourth and seventh are marked video; the rest have no flags.
        f.scenes.push_back(ictest::scene_of({1, 0, static_cast<int8_t>(second), 0}, {0, 0, 1, 0},
                                            second % 3 == 0 ? model::flag_marked | model::flag_video : 0, d));
        ++second;
    }
    return f;
}

TEST(OutsideReaders, NoFormulaOfAnExportedCsvRunsInASpreadsheet) {
    if (!have("soffice")) GTEST_SKIP() << "soffice (libreoffice-calc-nogui) is missing";
    if (!have("python3")) GTEST_SKIP() << "python3 is missing";
    zmtest::TempDir dir;
    const zemra::LogFile f = tricky_log();
    const std::string csv = interchange::export_csv({"T.LOG", f}, {});
    write_file((dir / "t.csv").string(), csv);
    // Opened as a user opens it, every guess of the spreadsheet's own, then written as CSV: each
    // cell is the text written, none is a formula's value.
    ASSERT_TRUE(soffice_convert(dir, (dir / "t.csv").string(), "xlsx", (dir / "x").string()));
    // Going through xlsx makes the spreadsheet store its own idea of each cell; this second
    // conversion then shows the values it arrived at.
    ASSERT_TRUE(soffice_convert(dir, (dir / "x" / "t.xlsx").string(), "csv", (dir / "y").string()));
    const std::string sheet = (dir / "sheet.txt").string();
    ASSERT_EQ(std::system(("cd '" + dir.path +
                           "' && python3 -c \"import zipfile;print(zipfile.ZipFile('x/t.xlsx')"
                           ".read('xl/worksheets/sheet1.xml').decode())\" >'" +
                           sheet + "'")
                              .c_str()),
              0);
    // In a sheet's XML a formula cell holds an f element, so the start of that element must not
    // occur.
    EXPECT_EQ(zmtest::file_bytes(sheet).find("<f"), std::string::npos) << "a cell of the sheet is a formula";
    // Both files go through the same reader, so differences in quoting do not count, only the
    // cells' text, guard included.
    expect_cells(python_cells((dir / "y" / "t.csv").string(), dir), python_cells((dir / "t.csv").string(), dir),
                 "the spreadsheet's cells");
    // And as raw, the spreadsheet does run them: the guard is what stops it.
    write_file((dir / "raw.csv").string(), interchange::export_csv({"T.LOG", f}, {.csv_raw = true}));
    ASSERT_TRUE(soffice_convert(dir, (dir / "raw.csv").string(), "xlsx", (dir / "x").string()));
    ASSERT_TRUE(soffice_convert(dir, (dir / "x" / "raw.xlsx").string(), "csv", (dir / "y").string()));
    // Row 0 is the header, so row 2 is the second scene and column 4 its Description: "=1+1" came
    // back as its value, 2. Without this the checks above would also pass with a spreadsheet that
    // runs no formulas.
    EXPECT_EQ(python_cells((dir / "y" / "raw.csv").string(), dir)[2][4], "2");
}

TEST(OutsideReaders, ALogThroughASpreadsheetAndBackIsTheSameLog) {
    if (!have("soffice")) GTEST_SKIP() << "soffice (libreoffice-calc-nogui) is missing";
    zmtest::TempDir dir;
    const zemra::LogFile f = tricky_log();
    const std::string csv = interchange::export_csv({"T.LOG", f}, {});
    write_file((dir / "t.csv").string(), csv);
    ASSERT_TRUE(soffice_convert(dir, (dir / "t.csv").string(), "xlsx", (dir / "x").string()));
    ASSERT_TRUE(soffice_convert(dir, (dir / "x" / "t.xlsx").string(), "csv", (dir / "y").string()));
    const interchange::Imported back = interchange::import_csv(zmtest::file_bytes(dir / "y" / "t.csv"), true);
    ASSERT_TRUE(back.file) << back.error;
    const zemra::RecordStyle style{{0x0B, 0x0C, 0x0E}, {}, true};
    // One style for both sides leaves only the log's contents to differ; the bytes cover the
    // reel's fields as well as the scenes.
    EXPECT_EQ(zemra::log_file_bytes(*back.file, style), zemra::log_file_bytes(f, style));
    // Exporting again must give the first text, which shows that the guard is neither lost nor put
    // on twice.
    EXPECT_EQ(interchange::export_csv({"T.LOG", *back.file}, {}), csv);
}

}  // namespace
