#include "BatchMain.h"

#include <sys/stat.h>

#include <algorithm>
#include <csignal>

#include "CommandLine.h"
#include "NamedFiles.h"
#include "Operations.h"
#include "OutputTarget.h"
#include "StopSignals.h"
#include "TavrikVersion.h"
#include "base/Errors.h"
#include "engine/OperationTable.h"
#include "engine/ParamBlock.h"
#include "engine/Queue.h"
#include "engine/RunReport.h"
#include "imaging/PictureLimits.h"
#include "platform/CommittedWrites.h"
#include "platform/NoFollowPath.h"
#include "platform/SafeFile.h"
#include "platform/SafeFileWriter.h"
#include "platform/Temporaries.h"
#include "undo/ArchiveMac.h"
#include "undo/ArchiveRestore.h"
#include "undo/UndoArchive.h"

namespace tavrik {

namespace {

std::string_view KeyTypeName(KeyType type) {
    switch (type) {
        case KeyType::Text:
            return "text";
        case KeyType::Flag:
            return "flag 0/1";
        case KeyType::Integer:
            return "whole number";
        case KeyType::Choice:
            return "choice";
        case KeyType::Colour:
            return "colour (clWhite, $00BBGGRR)";
        case KeyType::PackedLines:
            return "lines (give a file with KEY@=PATH)";
        case KeyType::Path:
            return "path";
    }
    return "";
}

// Reports a run on the terminal: status lines on standard output, a progress line on
// standard error, skipped and failed files as notes, a dry run's previews on standard output.
class BatchObserver : public IQueueObserver {
public:
    BatchObserver(std::ostream& out, std::ostream& err, bool quiet, bool progress,
                  const BatchRequest& r)
        : out_(out),
          err_(err),
          quiet_(quiet || r.dryRun),
          progress_(progress),
          verbose_(r.verbose),
          dryRun_(r.dryRun),
          keepGoing_(r.keepGoing) {}

    void SetProgress(int position, int maximum) override {
        if (progress_ && maximum > 0 && position > 0) {
            err_ << "\r" << position << "/" << maximum << " files" << std::flush;
            drewProgress_ = true;
        }
    }
    void SetStatus(const std::string& text) override {
        if (quiet_ || text.empty()) return;
        ClearProgress();
        out_ << text << '\n';
    }
    void FileSkipped(const std::string& path, const std::string& reason) override {
        ClearProgress();
        err_ << "tavrik-batch: " << path << ": left unchanged (" << reason << ")\n";
    }
    void FileFinished(int /*position*/, const FileOutcome& outcome) override {
        ++counts_[static_cast<int>(outcome.status)];
        if (outcome.status == FileStatus::Skipped && outcome.reason == kNamedTwice) ++namedTwice_;
        if (verbose_) {
            ClearProgress();
            out_ << VerboseLine(outcome) << '\n';
        }
        // Without --keep-going the failure ends the run and is named once, at the end.
        if (outcome.status == FileStatus::Failed && keepGoing_) {
            ClearProgress();
            err_ << "tavrik-batch: " << outcome.path << ": left unchanged (" << outcome.reason
                 << ")\n";
        }
        if (dryRun_ && !outcome.preview.empty()) {
            ClearProgress();
            out_ << outcome.preview;
            if (outcome.preview.back() != '\n') out_ << '\n';
        }
    }
    void Done() override { ClearProgress(); }
    void ClearProgress() {
        if (!drewProgress_) return;
        err_ << "\r\033[K" << std::flush;
        drewProgress_ = false;
    }
    // A file the run left out before it started.
    void CountLeftOut() { ++counts_[static_cast<int>(FileStatus::Skipped)]; }
    int Count(FileStatus status) const { return counts_[static_cast<int>(status)]; }
    // Skipped names of files done under another name: nothing of the user's was left undone.
    int NamedTwice() const { return namedTwice_; }

private:
    // "PATH: changed", "OLD: changed to NEW", "PATH: skipped (REASON)".
    static std::string VerboseLine(const FileOutcome& f) {
        std::string line = f.path + ": " + FileStatusName(f.status);
        if (!f.newPath.empty() && f.newPath != f.path) line += " to " + f.newPath;
        if (!f.reason.empty()) line += " (" + f.reason + ")";
        return line;
    }

    std::ostream& out_;
    std::ostream& err_;
    bool quiet_, progress_, verbose_, dryRun_, keepGoing_;
    bool drewProgress_ = false;
    int counts_[4] = {};
    int namedTwice_ = 0;
};

// Writes the snapshot of an undoable run to the file named on the command line, and the
// files' state once the run is over.
class ArchiveFileSnapshot : public ISnapshotTaker {
public:
    ArchiveFileSnapshot(const TQueue& queue, std::string path)
        : queue_(queue), path_(std::move(path)) {}
    void Snapshot(const std::string& description) override {
        TakeSnapshot(SnapshotRequest{description});
    }
    void TakeSnapshot(const SnapshotRequest& request) override {
        try {
            // A linked snapshot links each file just before the run replaces it.
            SetReplaceHook(WriteSnapshotArchive(path_, queue_.Files(), request));
            taken_ = true;
        } catch (const UndoArchiveError& e) {
            // Nothing has been touched yet: without its undo archive the run does not start.
            throw TavrikError(std::string(e.what()) + ": " + e.Path() + " (no file was changed)");
        }
    }
    // A rename the archive cannot hold stops the run: undo could not bring that name back.
    void Renamed(const std::string& from, const std::string& to) override {
        try {
            AppendRenameRecord(path_, from, to);
        } catch (const UndoArchiveError& e) {
            throw TavrikError(std::string(e.what()) + ": " + e.Path() + " (renamed " + from +
                              " to " + to + ", which undo cannot take back)");
        }
    }
    // After the run, whether it completed or stopped; a failure is reported, and undo will
    // then ask for --force.
    void RecordAfterRun(std::ostream& err) {
        if (!taken_) return;
        SetReplaceHook({});
        try {
            RecordAfterRunState(path_, queue_.Files());
        } catch (const UndoArchiveError& e) {
            err << "tavrik-batch: " << e.what() << ": " << e.Path()
                << " (the state after the run is not recorded; undo needs --force)\n";
        }
    }

private:
    const TQueue& queue_;
    std::string path_;
    bool taken_ = false;
};

// A generator (the slide show) writes new files only and names the file in its own errors.
bool IsGenerator(const Operation& op) {
    return op.pass == PassKind::Generator;
}

// The archive must not be one of the files of the run: the snapshot would replace the file,
// and the run then rewrite the archive. Compared by resolved path and by inode.
bool ArchiveIsANamedFile(const std::string& archive, const std::vector<NamedFile>& named) {
    const std::string resolved = CanonicalPath(archive);
    struct stat a;
    const bool exists = ::stat(archive.c_str(), &a) == 0;
    for (const NamedFile& n : named) {
        const std::string& f = n.path;
        // A file that exists is the archive only as the same inode; only a name that leads to
        // no file (yet) is compared by its resolved path.
        struct stat st;
        if (::stat(f.c_str(), &st) == 0) {
            if (exists && st.st_dev == a.st_dev && st.st_ino == a.st_ino) return true;
            continue;
        }
        if (!resolved.empty() && CanonicalPath(f) == resolved) return true;
    }
    return false;
}

// tavrik-batch undo [--force] FILE.
int RunUndo(const BatchRequest& r, std::ostream& out, std::ostream& err) {
    const std::string archive = AbsolutePath(r.undoArchive);
    RestoreOptions options;
    options.force = r.force;
    if (!r.undoInto.empty()) options.intoFolder = AbsolutePath(r.undoInto);
    try {
        const RestorePlan plan = PlanRestore(archive, options);
        for (const std::string& path : plan.created) {
            if (!r.quiet) out << path << ": created by the run, left in place\n";
        }
        if (!plan.conflicts.empty() && !r.force) {
            for (const RestoreConflict& c : plan.conflicts)
                err << "tavrik-batch: " << c.path << ": " << c.reason << '\n';
            err << "tavrik-batch: nothing was restored; give --force to restore these files too\n";
            return kBatchStopped;
        }
        const std::vector<RestoreConflict> left = RestoreUndoArchive(archive, options);
        for (const Replacement& x : plan.replacements) {
            const bool kept = std::any_of(left.begin(), left.end(), [&](const RestoreConflict& c) {
                return c.path == x.output.path;
            });
            if (!r.quiet && !kept) out << x.output.path << ": converted by the run, deleted (" << x.source
                              << " is back)\n";
        }
        if (!left.empty()) {
            for (const RestoreConflict& c : left)
                err << "tavrik-batch: " << c.path << ": " << c.reason << '\n';
            err << "tavrik-batch: " << left.size()
                << (left.size() == 1 ? " file was" : " files were")
                << " not restored; the others were\n";
            return kBatchStopped;
        }
    } catch (const UndoArchiveError& e) {
        // An archive that is not ours is named first: the reason reads as a sentence about it.
        if (e.what() == std::string(archive::kUntrusted))
            err << "tavrik-batch: " << e.Path() << ": " << e.what() << '\n';
        else
            err << "tavrik-batch: " << e.what() << ": " << e.Path() << '\n';
        return kBatchStopped;
    }
    if (!r.quiet) {
        out << "Restored the files of " << r.undoArchive;
        if (!options.intoFolder.empty()) out << " under " << options.intoFolder;
        out << '\n';
    }
    return kBatchCompleted;
}

// Writes the --report file ("-": standard output); a report that cannot be written is an error
// of its own.
bool WriteReport(const BatchRequest& r, const Operation& op, const std::string& started,
                 const TQueue& queue, const std::vector<NamedFile>& named, std::ostream& out,
                 std::ostream& err) {
    if (r.reportFile.empty()) return true;
    const RunReport report = WithLeftOutFiles(ReportOfRun(op, started, queue), named);
    if (r.reportFile == "-") {
        out << ReportJson(report) << std::flush;
        return true;
    }
    try {
        WriteFileSafely(AbsolutePath(r.reportFile), ReportJson(report));
    } catch (const TavrikError& e) {
        err << "tavrik-batch: the report was not written: " << e.what() << '\n';
        return false;
    }
    return true;
}

// True when the value starts with an address scheme ("http:", "file:"): not a local path.
bool HasUrlScheme(std::string_view value) {
    const size_t colon = value.find(':');
    if (colon == std::string_view::npos || colon < 2) return false;
    for (size_t i = 0; i < colon; ++i) {
        const char c = value[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!letter && !(i > 0 && other)) return false;
    }
    return true;
}

// True when the operation reads the path key's value as a file name with these values: the
// key names no flag, or its flag is "1" as given (first match) or by default.
bool ReadAsFileName(const Operation& op, const OperationKey& key, const BatchRequest& r) {
    if (key.fileNameWhen.empty()) return true;
    const OperationKey* flag = op.FindKey(key.fileNameWhen);
    if (!flag) return true;
    for (const auto& [name, value] : r.values) {
        if (op.FindKey(name) == flag) return value == "1";
    }
    return flag->defaultValue == "1";
}

void PrintList(std::ostream& out) {
    for (const Operation& op : Operations().Rows()) {
        out << op.command << "  [" << FileModeName(op.mode) << "] " << op.title;
        if (!op.Available()) out << "  (not yet available)";
        out << '\n';
        if (!op.keys.empty()) {
            out << "    keys:";
            for (const auto& k : op.keys) out << ' ' << k.name;
            out << '\n';
        }
    }
}

int PrintHelp(const std::string& name, std::ostream& out, std::ostream& err) {
    const Operation* op = Operations().Find(name);
    if (!op) {
        err << "tavrik-batch: there is no operation named '" << name << "' (see --list)\n";
        return kBatchUsage;
    }
    out << op->command << ": " << op->title << " (" << FileModeName(op->mode) << " mode)\n";
    if (!op->help.empty()) out << "  " << op->help << '\n';
    if (!op->Available()) out << "  Not yet available in this build.\n";
    out << (op->Undoable() ? "  Undoable: with --undo-archive FILE the files can be restored.\n"
                           : "  Not undoable.\n");
    if (op->keys.empty()) out << "  Takes no keys.\n";
    for (const auto& k : op->keys) {
        out << "  " << k.name << "  (" << KeyTypeName(k.type);
        if (!k.defaultValue.empty()) out << ", default " << k.defaultValue;
        out << ")  " << k.help << '\n';
        for (size_t i = 0; i < k.choices.size(); ++i) {
            out << "      " << i << " = " << k.choices[i] << '\n';
        }
    }
    return kBatchCompleted;
}

// The caller's KEY=VALUE and KEY@=PATH lines, or a usage error.
bool UserLines(const BatchRequest& r, const Operation& op, std::string& lines, std::string& error) {
    auto known = [&](const std::string& key) {
        return (!key.empty() && key[0] == '_') || op.FindKey(key) != nullptr;
    };
    for (const auto& [key, value] : r.values) {
        if (!known(key)) {
            error = "'" + op.command + "' has no key " + key + " (see: tavrik-batch help " +
                    op.command + ")";
            return false;
        }
        // File names are taken against the working folder, as the files are; a multi-line
        // value given on the line is one line of text, packed as the operation reads it. Keys
        // are written as the operation spells them.
        const OperationKey* k = op.FindKey(key);
        const std::string& name = k ? k->name : key;
        if (k && k->type == KeyType::Path && !value.empty() && !HasUrlScheme(value) &&
            ReadAsFileName(op, *k, r)) {
            AppendParam(lines, name, AbsolutePath(value));
        } else if (k && k->type == KeyType::PackedLines) {
            AppendParam(lines, name, PackLines(value));
        } else {
            AppendParam(lines, name, value);
        }
    }
    for (const auto& [key, path] : r.valueFiles) {
        const OperationKey* k = op.FindKey(key);
        if (!k) {
            error = "'" + op.command + "' has no key " + key;
            return false;
        }
        if (k->type == KeyType::Path) {
            AppendParam(lines, k->name, AbsolutePath(path));
            continue;
        }
        std::string content;
        try {
            content = ReadFileBytes(path);
        } catch (const TavrikError& e) {
            error = e.what();
            return false;
        }
        if (k->type == KeyType::PackedLines) {
            AppendParam(lines, k->name, PackLines(content));
        } else {
            // A one-line value: the file's first line.
            size_t end = content.find_first_of("\r\n");
            AppendParam(lines, k->name, content.substr(0, end));
        }
    }
    return true;
}

// Refuses a --report or --undo-archive path that is not ours to replace (exit 2 before the
// run); "" when both may be written.
std::string RefusedOutputs(const BatchRequest& r) {
    if (!r.reportFile.empty() && r.reportFile != "-") {
        const std::string why = RefusedOutputTarget(AbsolutePath(r.reportFile));
        if (!why.empty()) return "--report " + r.reportFile + ": " + why + "; nothing was changed";
    }
    if (!r.undoArchive.empty()) {
        const std::string path = AbsolutePath(r.undoArchive);
        const std::string why = RefusedOutputTarget(path);
        if (!why.empty())
            return "--undo-archive " + r.undoArchive + ": " + why + "; nothing was changed";
    }
    return {};
}

// "N changed, M unchanged, K skipped, F failed".
std::string Summary(const BatchObserver& observer) {
    return std::to_string(observer.Count(FileStatus::Changed)) + " changed, " +
           std::to_string(observer.Count(FileStatus::Unchanged)) + " unchanged, " +
           std::to_string(observer.Count(FileStatus::Skipped)) + " skipped, " +
           std::to_string(observer.Count(FileStatus::Failed)) + " failed";
}

int RunOperationRequest(const BatchRequest& r, std::istream& in, std::ostream& jsonOut,
                        std::ostream& err, bool progress) {
    // With the report on standard output, everything else goes to standard error.
    std::ostream& out = r.reportFile == "-" ? err : jsonOut;
    const Operation* op = Operations().Find(r.operation);
    if (!op) {
        err << "tavrik-batch: there is no operation named '" << r.operation << "' (see --list)\n";
        return kBatchUsage;
    }
    if (!op->Available()) {
        err << "tavrik-batch: '" << op->command
            << "' is not available yet in this build; nothing was changed.\n";
        return kBatchUsage;
    }
    if (r.files.empty() && r.filesFrom.empty()) {
        err << "tavrik-batch: no files given for '" << op->command << "'\n";
        return kBatchUsage;
    }
    if (!r.undoArchive.empty() && !op->Undoable()) {
        err << "tavrik-batch: '" << op->command << "' cannot be undone; --undo-archive "
            << "is refused so that nobody relies on an archive that would stay empty.\n";
        return kBatchUsage;
    }
    std::string lines, error;
    if (!UserLines(r, *op, lines, error)) {
        err << "tavrik-batch: " << error << '\n';
        return kBatchUsage;
    }
    std::string block;
    try {
        block = PreparedBlock(*op, BuildBlock(*op, lines));
    } catch (const TavrikError& e) {
        err << "tavrik-batch: " << e.what() << '\n';
        return kBatchUsage;
    }

    if (r.dryRun && !op->CanPreview()) {
        err << "tavrik-batch: '" << op->command
            << "' cannot be previewed with --dry-run; nothing was changed.\n";
        return kBatchUsage;
    }
    error = RefusedOutputs(r);
    if (!error.empty()) {
        err << "tavrik-batch: " << error << '\n';
        return kBatchUsage;
    }
    std::vector<NamedFile> named;
    if (!CollectNamedFiles(r, in, named, error)) {
        err << "tavrik-batch: " << error << '\n';
        return kBatchUsage;
    }
    if (named.empty()) {
        err << "tavrik-batch: no files given for '" << op->command << "'\n";
        return kBatchUsage;
    }

    TQueue queue;
    for (const NamedFile& f : named) {
        if (f.leftOut.empty()) queue.Add(f.path);
    }
    if (!r.undoArchive.empty() && ArchiveIsANamedFile(AbsolutePath(r.undoArchive), named)) {
        err << "tavrik-batch: the undo archive " << r.undoArchive
            << " is one of the files to process; nothing was changed.\n";
        return kBatchUsage;
    }
    // A second run with the same archive would leave only its own files to undo.
    if (!r.undoArchive.empty() && !r.replaceArchive && PathTaken(AbsolutePath(r.undoArchive))) {
        err << "tavrik-batch: undo archive " << r.undoArchive
            << " exists: undo it, remove it, or name another\n";
        return kBatchUsage;
    }
    BatchObserver observer(out, err, r.quiet, progress, r);
    for (const NamedFile& f : named) {
        if (f.leftOut.empty()) continue;
        err << "tavrik-batch: " << f.given << ": " << f.leftOut << '\n';
        observer.CountLeftOut();
    }
    // Before anything is read: finish or clear what a killed run left beside these files.
    if (!r.dryRun) {
        for (const std::string& note : RecoverInterruptedWritesBeside(queue.Files())) {
            err << "tavrik-batch: " << note << '\n';
        }
    }
    // A conversion makes the missing folder of its copies: said before the run.
    const std::string copies =
        ParamValue(block, "TARGET_TYPE") == "COPY" ? ParamValue(block, "TARGET_DIR") : "";
    if (!copies.empty() && !r.quiet && queue.Count() > 0 && !PathTaken(copies)) {
        out << (r.dryRun ? "The run would make the folder " : "Making the folder ") << copies
            << " (TARGET_DIR), with its parents\n";
    }
    queue.SetObserver(&observer);
    ArchiveFileSnapshot snapshot(queue, AbsolutePath(r.undoArchive));
    if (!r.undoArchive.empty()) queue.SetSnapshotTaker(&snapshot);
    const StopSignals stop;
    RunOptions options;
    options.dryRun = r.dryRun;
    options.keepPreviews = false;  // printed as each file finishes
    options.keepGoing = r.keepGoing;
    options.keepDates = r.keepDates;
    options.lineEnds = r.keepLineEnds ? LineEnds::Keep : LineEnds::CrLf;
    options.jobs = r.jobs;
    // Pictures over these are refused from their header, before anything is allocated.
    SetPictureLimits({r.maxPixels, r.memoryLimit});
    options.stopRequested = &stop.Requested();
    queue.SetRunOptions(options);
    const std::string started = IsoTimeNow();
    const int total = queue.Count();
    try {
        // Nothing left to run when every named path was left out.
        if (total > 0) RunPreparedOperation(*op, queue, block);
        snapshot.RecordAfterRun(err);
    } catch (const std::exception& e) {
        snapshot.RecordAfterRun(err);
        // Inside a handler the sync says its failure rather than throwing it.
        const std::string unsynced = SyncCommittedWrites();
        observer.ClearProgress();
        const std::string reason = ErrorText(e);
        if (IsGenerator(*op)) {
            err << "tavrik-batch: " << reason << '\n';
        } else if (queue.LastFailedFile().empty()) {
            err << "tavrik-batch: stopped before the first file: " << reason << '\n';
        } else {
            err << "tavrik-batch: stopped at " << queue.LastFailedFile() << ": " << reason << '\n';
        }
        if (!unsynced.empty()) err << "tavrik-batch: " << unsynced << '\n';
        WriteReport(r, *op, started, queue, named, jsonOut, err);
        // A generator stops on a signal with an error that says where it stopped.
        if (IsGenerator(*op) && stop.Signal() != 0) return 128 + stop.Signal();
        return kBatchStopped;
    }
    // A run whose files may not be on disk has not succeeded, whatever it did before.
    try {
        SyncCommittedWrites();
    } catch (const std::exception& e) {
        observer.ClearProgress();
        err << "tavrik-batch: " << ErrorText(e) << '\n';
        WriteReport(r, *op, started, queue, named, jsonOut, err);
        return kBatchStopped;
    }
    observer.ClearProgress();
    const bool reported = WriteReport(r, *op, started, queue, named, jsonOut, err);
    if (queue.Stopped()) {
        err << "tavrik-batch: stopped by signal after " << FilesReached(queue.Outcomes()) << " of "
            << total << " files\n";
        return 128 + stop.Signal();
    }
    const int failed = observer.Count(FileStatus::Failed);
    const int skipped = observer.Count(FileStatus::Skipped);
    if ((r.keepGoing || skipped > 0) && !r.quiet) out << Summary(observer) << '\n';
    out.flush();
    // 0 only when every named file was done or found unchanged (under one of its names).
    if (failed > 0 || skipped > observer.NamedTwice() || !reported) return kBatchStopped;
    return kBatchCompleted;
}

}  // namespace

int RunBatch(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
             std::ostream& err, bool progressToTerminal) {
    BatchRequest r = ParseBatchArguments(args);
    switch (r.kind) {
        case BatchRequest::Kind::Usage:
            if (r.error.empty()) {
                out << BatchUsage();
                return kBatchCompleted;
            }
            // Every line on standard error names the program; the usage is one --help away.
            err << "tavrik-batch: " << r.error << "\ntavrik-batch: see tavrik-batch --help\n";
            return kBatchUsage;
        case BatchRequest::Kind::Version:
            out << "tavrik-batch " << kTavrikVersion << '\n';
            return kBatchCompleted;
        case BatchRequest::Kind::List:
            PrintList(out);
            return kBatchCompleted;
        case BatchRequest::Kind::Help:
            return PrintHelp(r.operation, out, err);
        case BatchRequest::Kind::Undo:
            return RunUndo(r, out, err);
        case BatchRequest::Kind::Run:
            return RunOperationRequest(r, in, out, err, progressToTerminal && !r.quiet);
    }
    return kBatchUsage;
}

}  // namespace tavrik
