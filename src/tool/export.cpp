// export and import: logs and pick lists to and from the forms editing systems read, through the
// interchange library.
#include <algorithm>
#include <atomic>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>

#include "interchange/interchange.h"
#include "tool/common.h"
#include "tool/host_files.h"
#include "tool/tool.h"

namespace tool {

namespace {

// Printed as it stands by options_exit; the options named here are parsed in tool_export, so a
// change to one side needs the other.
const char* const export_help =
    "Usage: zemra-tool export FILE... --format csv|ale|edl|otio [--marked] [--split] [--raw]\n"
    "                  [--film-rate 24|23.976] [-o OUT]\n"
    "Writes each log or pick list in UTF-8 for editing systems:\n"
    "  csv    comma-separated values with a header row (RFC 4180), the reel information on each row\n"
    "  ale    an Avid Log Exchange file\n"
    "  edl    a CMX 3600 edit decision list of up to 999 events\n"
    "  otio   an OpenTimelineIO timeline\n"
    "\n"
    "  --marked   only the marked scenes\n"
    "  --split    an EDL of more than 999 scenes as several files (OUT.edl, OUT2.edl, ...)\n"
    "  --raw      CSV text cells as they stand: without the ' put before a text a spreadsheet would\n"
    "             read as a formula (= + - @ first) or a number\n"
    "  --film-rate 24|23.976\n"
    "             the rate ALE and OTIO give a log at 24 frames (24 unless told)\n"
    "  -o OUT     write to the file OUT instead of standard output; with several inputs -o DIR/,\n"
    "             one file in DIR for each input, named after it (A.LOG gives DIR/A.csv)\n"
    "Each file is written whole or not at all. The time codes are at each log's frame rate (30,\n"
    "25, 24 or 29.97 drop-frame, whose labels have ';' before the frames).\n";

const char* const import_help =
    "Usage: zemra-tool import FILE [--format csv|ale] [--rate 30|25|24|29.97df] [--raw]\n"
    "                  -o OUT.LOG|OUT.PIK\n"
    "Reads a CSV file as export writes it, or an ALE file, into a log (OUT.LOG) or a pick list\n"
    "(OUT.PIK). UTF-8 text becomes the PC character set: a character it lacks becomes its plain\n"
    "form or ?, and standard error tells how many were. Without --format the extension of FILE\n"
    "(.csv, .ale) tells. A bad time code, more than 500 rows or a missing column is refused with\n"
    "the row or column named. A CSV's time codes are at --rate (30 unless told); an ALE's at the\n"
    "rate its FPS names (drop-frame when its labels have ';').\n"
    "A CSV may have its cells separated by ';', blank rows, and the column names in any case or\n"
    "their other names (Start or Source In, End, Length, Name, Clip or Comment, Tape as ID/Code).\n"
    "The ' export puts before a text a spreadsheet would read as a formula or number is taken away\n"
    "again, unless --raw.\n";

// The value decides the route: otio is written in pieces by Export::stream, the others are built
// whole in memory by Export::convert.
enum class Format { csv, ale, edl, otio };

// Inputs converted, and their outputs flushed to the disk, at once.
constexpr size_t batch_files = 512;

// One export of many inputs.
struct Export {
    // The workers share one Export without a lock. It has to be filled in before they start, and
    // its methods are const.
    Format format;
    interchange::ExportOptions options;
    bool split = false;

    // The files of the input (several for a split EDL); false after the error line.
    bool convert(ToolIo& io, const std::string& in, std::vector<std::string>& files) const {
        // The log is read whole, and its scenes are moved into the source, so r is not to be used
        // for them afterwards.
        std::optional<ReadLog> r = log_read(io, in);
        if (!r) return false;
        const interchange::Source source{base_name(in), std::move(r->read.file)};
        switch (format) {
            case Format::csv: files.push_back(interchange::export_csv(source, options)); break;
            case Format::ale: files.push_back(interchange::export_ale(source, options)); break;
            case Format::otio: files.push_back(interchange::export_otio(source, options)); break;
            case Format::edl: {
                interchange::EdlFiles edl = interchange::export_edl(source, options, split);
                if (!edl.error.empty()) {
                    fail(io, in, edl.error);
                    return false;
                }
                // This replaces files where the other formats append, so callers pass an empty
                // vector. The order is that of the parts: files[0] goes to OUT.edl, files[1] to
                // OUT2.edl.
                files = std::move(edl.files);
                break;
            }
        }
        return true;
    }
    // The OpenTimelineIO of the input given to put as it is written, the input read a piece at
    // a time; false after the error line (or when put fails).
    bool otio_pieces(ToolIo& io, const std::string& in, const Put& put) const {
        std::optional<LogStream> log = LogStream::open(io, in);
        if (!log) return false;
        interchange::OtioWriter writer(base_name(in), log->head, options);
        constexpr size_t piece = 256 * 1024;
        std::string text;
        // The spare 4096 bytes leave room for the scene that carries the text past the piece size,
        // so the buffer seldom has to grow.
        text.reserve(piece + 4096);
        writer.begin(text);
        std::vector<model::SceneRecord> batch;
        int position = 0;
        for (;;) {
            // next has already written the error line. Returning false here keeps a file target
            // from being replaced by half a timeline.
            if (!log->next(io, batch)) return false;
            // A log without scenes ends here at once and still gets the text of begin and end.
            if (batch.empty()) break;
            for (const model::SceneRecord& s : batch) {
                // The position counts each record read, marked or not, and runs on across batches:
                // the first scene of the second batch is number 4097.
                writer.scene(text, ++position, s);
                if (text.size() >= piece) {
                    if (!put(text)) return false;
                    text.clear();
                }
            }
        }
        // The closing text joins whatever is left below the piece size, and the last put sends
        // both.
        writer.end(text);
        return put(text);
    }
    // The input written to out (standard output when empty) as it is converted; the exit code.
    int stream(ToolIo& io, const std::string& in, const std::string& out, WholeFiles* batch) const {
        if (out.empty()) {
            // otio_pieces returns false both when the input fails and when put does. written tells
            // them apart: a failed output still needs its error line, a failed input has had one.
            bool written = true;
            const bool whole = otio_pieces(io, in, [&](std::string_view p) {
                io.out.write(p.data(), static_cast<std::streamsize>(p.size()));
                written = written && io.out;
                return written;
            });
            io.out.flush();
            // This branch returns before batch is used, which is why tool_export may pass a null
            // batch for standard output. Pieces written before an input failed stay written.
            if (!written || !io.out) return fail(io, "standard output", "could not be written");
            return whole ? exit_ok : exit_failed;
        }
        // Set when the pieces failed while why stays empty. The input's error line is already out
        // then, so just the exit code is left to give.
        bool failed = false;
        const Pieces pieces = [&](const Put& put) { return otio_pieces(io, in, put); };
        const std::string why =
            batch ? batch->stage_pieces(out, pieces, &failed) : file_write_pieces(out, pieces, &failed);
        if (!why.empty()) return fail(io, out, why);
        return failed ? exit_failed : exit_ok;
    }
    // The input's files staged in the batch as out, out2, ...; the exit code.
    int write(ToolIo& io, const std::string& in, const std::string& out, WholeFiles& batch) const {
        if (format == Format::otio) return stream(io, in, out, &batch);
        std::vector<std::string> files;
        if (!convert(io, in, files)) return exit_failed;
        for (size_t n = 0; n < files.size(); ++n) {
            // The index counts from 0 and the parts from 1; part 1 keeps the path as given.
            const std::string path = numbered_path(out, static_cast<int>(n) + 1);
            const std::string why = batch.stage(path, files[n]);
            if (!why.empty()) return fail(io, path, why);
        }
        return exit_ok;
    }
};

// Every output of the run, the parts of a split EDL included, named once, and none of them the
// file of an input: exit_ok, or after the error line exit_failed, before anything is written.
int outputs_check(ToolIo& io, const Export& job, const std::vector<std::string>& inputs,
                  const std::vector<std::string>& outs) {
    // output_key goes by the identity of the file, or of its directory when the file is not there
    // yet, so A.edl and ./A.edl count as one output. output_paths has made the -o directory by
    // now, which lets that work for new directories too.
    std::map<std::string, std::string> claimed;  // by output_key: what would be written there
    const auto claim = [&](const std::string& path, const std::string& what) {
        // An empty path is standard output, which clashes with nothing.
        if (path.empty()) return exit_ok;
        if (output_spares_inputs(io, inputs, path) != exit_ok) return exit_failed;
        // emplace keeps the first claim, so the error line can name both parties.
        const auto [at, fresh] = claimed.emplace(output_key(path), what);
        if (!fresh)
            return fail(io, path, what + " and " + at->second + " would both be written to it; nothing was written");
        return exit_ok;
    };
    // The first outputs are all claimed before any part, so a clash is found whatever the order of
    // the inputs. With A.LOG and A2.LOG split into DIR/, part 2 of A.LOG would be DIR/A2.edl,
    // already claimed for A2.LOG.
    for (size_t i = 0; i < inputs.size(); ++i)
        if (claim(outs[i], inputs[i]) != exit_ok) return exit_failed;
    // Testing outs[0] is enough: output_paths gives an empty path for a single input alone.
    if (job.format != Format::edl || !job.split || outs[0].empty()) return exit_ok;
    // The parts each input takes, found by converting it (an input that fails is told of by the
    // export itself).
    for (size_t i = 0; i < inputs.size(); ++i) {
        // Errors of this trial conversion go to a stream that is thrown away; the export converts
        // the input again and would otherwise report them twice.
        std::ostringstream quiet;
        ToolIo none{quiet, quiet, false};
        std::vector<std::string> files;
        if (!job.convert(none, inputs[i], files)) continue;
        // The parts of a stream would be other devices (tty, tty2, ...).
        if (files.size() > 1 && is_stream(outs[i]))
            return fail(io, outs[i],
                        "the EDL of " + inputs[i] + " takes " + std::to_string(files.size()) +
                            " files, and this is a FIFO or a device; nothing was written (give -o OUT.edl)");
        // Part 1 has the path already claimed in the loop above, so this starts at 2.
        for (size_t k = 2; k <= files.size(); ++k)
            if (claim(numbered_path(outs[i], static_cast<int>(k)), "part " + std::to_string(k) + " of " + inputs[i]) !=
                exit_ok)
                return exit_failed;
    }
    return exit_ok;
}

}  // namespace

int tool_export(const std::vector<std::string>& args, ToolIo& io) {
    const Parsed p = options_parse(args, {"--format", "-o", "--film-rate"}, {"--marked", "--split", "--raw"});
    if (const std::optional<int> end = options_exit(io, p, "export", export_help)) return *end;
    const std::string* f = p.value("--format");
    if (!f) return usage(io, "export", "--format is needed (csv, ale, edl or otio)");
    Format format;
    if (*f == "csv")
        format = Format::csv;
    else if (*f == "ale")
        format = Format::ale;
    else if (*f == "edl")
        format = Format::edl;
    else if (*f == "otio")
        format = Format::otio;
    else
        return usage(io, "export", "--format is one of csv, ale, edl, otio");
    if (p.has("--split") && format != Format::edl) return usage(io, "export", "--split is for --format edl");
    if (p.has("--raw") && format != Format::csv) return usage(io, "export", "--raw is for --format csv");
    if (p.inputs.empty()) return usage(io, "export", "no file given");
    std::vector<std::string> outs;
    // The format's name doubles as the extension of the outputs, so a new format needs a name that
    // suits both.
    if (const int c = output_paths(io, "export", p, *f, outs); c != exit_ok) return c;
    Export job{format, {}, p.has("--split")};
    job.options.marked_only = p.has("--marked");
    job.options.csv_raw = p.has("--raw");
    if (const std::string* r = p.value("--film-rate")) {
        if (*r != "24" && *r != "23.976") return usage(io, "export", "--film-rate is 24 or 23.976");
        job.options.film_23976 = *r == "23.976";
    }
    // Has to come before any conversion that writes, as its error lines promise that nothing was
    // written.
    if (const int c = outputs_check(io, job, p.inputs, outs); c != exit_ok) return c;
    // OTIO for standard output goes out in pieces, so a long log is not held in memory whole.
    if (format == Format::otio && outs[0].empty()) return job.stream(io, p.inputs[0], "", nullptr);
    if (outs[0].empty()) {
        // One input to standard output.
        std::vector<std::string> files;
        if (!job.convert(io, p.inputs[0], files)) return exit_failed;
        // Several files run together on one stream could not be told apart, so this is refused
        // before any byte goes out.
        if (files.size() > 1)
            return fail(io, p.inputs[0], "the EDL takes " + std::to_string(files.size()) + " files: give -o OUT.edl");
        return output_write(io, "", files[0]) ? exit_ok : exit_failed;
    }
    // Into files: the inputs converted by several workers a batch at a time, the files of each
    // batch then going to the disk together, each whole or not at all; the lines of the failures
    // in the order of the inputs.
    int code = exit_ok;
    // hardware_concurrency may return 0 when the number is not known; the clamp makes that 1 and
    // keeps large machines to 8.
    const size_t workers = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    // 1200 inputs go as 512, 512 and 176. Each staged file keeps a descriptor open until the
    // commit, so the batch size also holds down how many are open at once.
    for (size_t first = 0; first < p.inputs.size(); first += batch_files) {
        const size_t end = std::min(p.inputs.size(), first + batch_files);
        WholeFiles batch;
        // Both vectors get their full size before the threads start. Each input has its own
        // element, so workers write without a lock and nothing is reallocated under them.
        std::vector<std::string> lines(end - first);
        std::vector<int> codes(end - first, exit_ok);
        // Each increment hands out an index once, so no input is converted twice. Workers finding
        // nothing left push it past end, which the loop test allows for.
        std::atomic<size_t> next{first};
        auto work = [&] {
            for (size_t i = next++; i < end; i = next++) {
                // Each input collects its lines apart, so those of different workers do not mix
                // and can be printed in input order.
                std::ostringstream out, err;
                ToolIo mine{out, err, false};
                // The batch is shared by the workers; it takes its own lock when it adds a staged
                // file.
                codes[i - first] = job.write(mine, p.inputs[i], outs[i], batch);
                lines[i - first] = err.str();
            }
        };
        std::vector<std::thread> threads;
        // Counting starts at 1 because this thread works too: 3 inputs on 8 workers start 2
        // threads. If none can be started, the call below does the whole batch.
        for (size_t w = 1; w < std::min(workers, end - first); ++w) {
            try {
                threads.emplace_back(work);
            } catch (const std::system_error&) {
                break;  // no more threads to be had (a memory limit): the others do the work
            }
        }
        work();
        // All workers must be done before the lines are read and before commit, which goes through
        // the staged files without taking the lock.
        for (std::thread& t : threads) t.join();
        for (size_t i = 0; i < lines.size(); ++i) {
            io.err << lines[i];
            // A failed input does not stop the run: the rest of its batch and the later batches go
            // on, and the exit code remembers it.
            if (codes[i] != exit_ok) code = exit_failed;
        }
        // Files take their places here, after the lines of the conversions, so failures to put
        // them there are listed last in each batch.
        for (const WholeFiles::Failed& f : batch.commit()) code = fail(io, f.path, f.why);
    }
    return code;
}

int tool_import(const std::vector<std::string>& args, ToolIo& io) {
    const Parsed p = options_parse(args, {"--format", "-o", "--rate"}, {"--raw"});
    if (const std::optional<int> end = options_exit(io, p, "import", import_help)) return *end;
    // This refuses no file as well as several.
    if (p.inputs.size() != 1) return usage(io, "import", "one file is imported at a time");
    const std::string& in = p.inputs[0];
    // An empty --format value counts as none given, so the extension decides then too.
    std::string format = p.value("--format") ? *p.value("--format") : "";
    if (format.empty()) {
        // The extension comes back in capitals, so a.csv and A.CSV are treated alike.
        const std::string e = extension_upper(in);
        if (e == "CSV") format = "csv";
        if (e == "ALE") format = "ale";
        if (format.empty()) return usage(io, "import", "--format is needed (csv or ale)");
    }
    if (format != "csv" && format != "ale") return usage(io, "import", "--format is csv or ale");
    if (p.has("--raw") && format != "csv") return usage(io, "import", "--raw is for --format csv");
    // Used for a CSV without --rate. An ALE never gets this value, and --rate with one is refused
    // below.
    model::FrameRate rate = model::FrameRate::fps30;
    if (const std::string* r = p.value("--rate")) {
        if (format != "csv") return usage(io, "import", "--rate is for --format csv (an ALE names its FPS)");
        const std::optional<model::FrameRate> given = rate_option(*r);
        if (!given) return usage(io, "import", "--rate is one of 30, 25, 24, 29.97df");
        rate = *given;
    }
    const std::string* o = p.value("-o");
    if (!o) return usage(io, "import", "-o OUT.LOG or -o OUT.PIK is needed");
    // The output's extension also picks the kind of list: LOG makes the importer build a log, PIK
    // a pick list, in either case of letters.
    const std::string kind = extension_upper(*o);
    if (kind != "LOG" && kind != "PIK") return usage(io, "import", "-o names a .LOG or a .PIK file");
    // Checked before the input is read, so that naming the input as the output ends the run with
    // the file untouched.
    if (output_spares_inputs(io, p.inputs, *o) != exit_ok) return exit_failed;
    std::string why;
    const std::optional<std::string> bytes = file_read(in, &why);
    if (!bytes) return fail(io, in, why);
    const interchange::Imported imported = format == "csv"
                                               ? interchange::import_csv(*bytes, kind == "LOG", rate, p.has("--raw"))
                                               : interchange::import_ale(*bytes, kind == "LOG");
    // The importers give either a file or an error; nothing has been written at this point, so an
    // existing output stays as it was.
    if (!imported.file) return fail(io, in, imported.error);
    if (!output_write(io, *o, zemra::log_file_bytes(*imported.file, record_style()))) return exit_failed;
    // Told after the output is written, as a notice: replaced characters do not change the exit
    // code.
    if (imported.replaced > 0)
        io.err << "zemra-tool: " << in << ": " << imported.replaced
               << (imported.replaced == 1 ? " character" : " characters")
               << " the PC character set lacks replaced by plain ones or ?\n";
    return exit_ok;
}

}  // namespace tool
