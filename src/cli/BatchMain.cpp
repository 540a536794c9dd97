#include "BatchMain.h"

#include <sys/stat.h>

#include <algorithm>

#include "CommandLine.h"
#include "base/Errors.h"
#include "engine/OperationTable.h"
#include "engine/ParamBlock.h"
#include "engine/Queue.h"
#include "image/SlideShow.h"
#include "platform/BackupArchive.h"
#include "platform/NoFollowPath.h"
#include "platform/SafeFile.h"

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
// standard error, skipped files as notes.
class BatchObserver : public IQueueObserver {
public:
    BatchObserver(std::ostream& out, std::ostream& err, bool quiet, bool progress)
        : out_(out), err_(err), quiet_(quiet), progress_(progress) {}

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
    void Done() override { ClearProgress(); }
    void ClearProgress() {
        if (!drewProgress_) return;
        err_ << "\r\033[K" << std::flush;
        drewProgress_ = false;
    }

private:
    std::ostream& out_;
    std::ostream& err_;
    bool quiet_, progress_;
    bool drewProgress_ = false;
};

// Writes the snapshot of an undoable run to the file named on the command line, and the
// files' state once the run is over.
class ArchiveFileSnapshot : public ISnapshotTaker {
public:
    ArchiveFileSnapshot(const TQueue& queue, std::string path)
        : queue_(queue), path_(std::move(path)) {}
    void Snapshot(const std::string& /*description*/) override {
        try {
            WriteBackupArchive(path_, queue_.Files(), kUndoCompressionLevel);
            taken_ = true;
        } catch (const BackupError& e) {
            // Nothing has been touched yet: without its undo archive the run does not start.
            throw TavrikError(std::string(e.what()) + ": " + e.Path() + " (no file was changed)");
        }
    }
    // After the run, whether it completed or stopped; a failure is reported, and undo will
    // then ask for --force.
    void RecordAfterRun(std::ostream& err) {
        if (!taken_) return;
        try {
            RecordAfterRunState(path_, queue_.Files());
        } catch (const BackupError& e) {
            err << "tavrik-batch: " << e.what() << ": " << e.Path()
                << " (the state after the run is not recorded; undo needs --force)\n";
        }
    }

private:
    const TQueue& queue_;
    std::string path_;
    bool taken_ = false;
};

// The archive must not be one of the files of the run: the snapshot would replace the file,
// and the run then rewrite the archive. Compared by resolved path and by inode.
bool ArchiveIsAQueuedFile(const std::string& archive, const TQueue& queue) {
    const std::string resolved = CanonicalPath(archive);
    struct stat a;
    const bool exists = ::stat(archive.c_str(), &a) == 0;
    for (const std::string& f : queue.Files()) {
        struct stat st;
        if (exists && ::stat(f.c_str(), &st) == 0 && st.st_dev == a.st_dev &&
            st.st_ino == a.st_ino) {
            return true;
        }
        if (!resolved.empty() && CanonicalPath(f) == resolved) return true;
    }
    return false;
}

// tavrik-batch undo [--force] FILE.
int RunUndo(const BatchRequest& r, std::ostream& out, std::ostream& err) {
    const std::string archive = AbsolutePath(r.undoArchive);
    try {
        const RestorePlan plan = PlanRestore(archive);
        for (const std::string& path : plan.created) {
            if (!r.quiet) out << path << ": created by the run, left in place\n";
        }
        if (!plan.conflicts.empty() && !r.force) {
            for (const RestoreConflict& c : plan.conflicts)
                err << c.path << ": " << c.reason << '\n';
            err << "tavrik-batch: nothing was restored; give --force to restore these files too\n";
            return kBatchStopped;
        }
        RestoreBackupArchive(archive, r.force);
    } catch (const BackupError& e) {
        err << "tavrik-batch: " << e.what() << ": " << e.Path() << '\n';
        return kBatchStopped;
    }
    if (!r.quiet) out << "Restored the files of " << r.undoArchive << '\n';
    return kBatchCompleted;
}

// The slide show generator runs outside the passes; for the command line it is described like
// an operation so that its keys are listed, checked and defaulted the same way.
const Operation& SlideShowCommand() {
    static const Operation command = [] {
        Operation op;
        op.command = "slideshow";
        op.title = "Make Slideshow";
        op.mode = FileMode::Images;
        op.pass = PassKind::File;
        op.help =
            "Builds a web slide show (pages, scaled pictures, navigation images, an index) or a "
            "standalone one (copies, piclist.txt, settings.ini, the viewer) in TARGET_DIR from "
            "the pictures given.";
        op.keys = SlideShowKeys();
        return op;
    }();
    return command;
}

std::vector<const Operation*> CommandsToList() {
    std::vector<const Operation*> all;
    for (const Operation& op : Operations().Rows()) all.push_back(&op);
    all.push_back(&SlideShowCommand());
    return all;
}

const Operation* FindCommand(const std::string& name) {
    if (name == SlideShowCommand().command) return &SlideShowCommand();
    return Operations().Find(name);
}

bool IsSlideShow(const Operation& op) { return &op == &SlideShowCommand(); }

void PrintList(std::ostream& out) {
    for (const Operation* row : CommandsToList()) {
        const Operation& op = *row;
        out << op.command << "  [" << FileModeName(op.mode) << "] " << op.title;
        if (!op.Available() && !IsSlideShow(op)) out << "  (not yet available)";
        out << '\n';
        if (!op.keys.empty()) {
            out << "    keys:";
            for (const auto& k : op.keys) out << ' ' << k.name;
            out << '\n';
        }
    }
}

int PrintHelp(const std::string& name, std::ostream& out, std::ostream& err) {
    const Operation* op = FindCommand(name);
    if (!op) {
        err << "tavrik-batch: there is no operation named '" << name << "' (see --list)\n";
        return kBatchUsage;
    }
    out << op->command << ": " << op->title << " (" << FileModeName(op->mode) << " mode)\n";
    if (!op->help.empty()) out << "  " << op->help << '\n';
    if (!op->Available() && !IsSlideShow(*op)) out << "  Not yet available in this build.\n";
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
bool UserLines(const BatchRequest& r, const Operation& op, std::string& lines,
               std::string& error) {
    auto known = [&](const std::string& key) {
        return (!key.empty() && key[0] == '_') || op.FindKey(key) != nullptr;
    };
    for (const auto& [key, value] : r.values) {
        if (!known(key)) {
            error = "'" + op.command + "' has no key " + key + " (see: tavrik-batch help " +
                    op.command + ")";
            return false;
        }
        // Paths are taken against the working folder, as the files are; a multi-line value
        // given on the line is one line of text, packed as the operation reads it.
        const OperationKey* k = op.FindKey(key);
        if (k && k->type == KeyType::Path && !value.empty()) {
            AppendParam(lines, key, AbsolutePath(value));
        } else if (k && k->type == KeyType::PackedLines) {
            AppendParam(lines, key, PackLines(value));
        } else {
            AppendParam(lines, key, value);
        }
    }
    for (const auto& [key, path] : r.valueFiles) {
        const OperationKey* k = op.FindKey(key);
        if (!k) {
            error = "'" + op.command + "' has no key " + key;
            return false;
        }
        if (k->type == KeyType::Path) {
            AppendParam(lines, key, AbsolutePath(path));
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
            AppendParam(lines, key, PackLines(content));
        } else {
            // A one-line value: the file's first line.
            size_t end = content.find_first_of("\r\n");
            AppendParam(lines, key, content.substr(0, end));
        }
    }
    return true;
}

int RunSlideShow(const BatchRequest& r, const std::string& block, std::ostream& out,
                 std::ostream& err, bool progress) {
    if (!r.undoArchive.empty()) {
        err << "tavrik-batch: a slide show writes new files only; --undo-archive is refused.\n";
        return kBatchUsage;
    }
    try {
        ReadSlideShowSettings(block);
    } catch (const TavrikError& e) {
        err << "tavrik-batch: " << e.what() << '\n';
        return kBatchUsage;
    }
    std::vector<std::string> pictures;
    for (const auto& f : r.files) pictures.push_back(AbsolutePath(f));
    BatchObserver observer(out, err, r.quiet, progress);
    try {
        GenerateSlideShow(block, pictures, &observer);
    } catch (const std::exception& e) {
        observer.ClearProgress();
        err << "tavrik-batch: " << e.what() << '\n';
        return kBatchStopped;
    }
    observer.ClearProgress();
    out.flush();
    return kBatchCompleted;
}

int RunOperationRequest(const BatchRequest& r, std::ostream& out, std::ostream& err,
                        bool progress) {
    const Operation* op = FindCommand(r.operation);
    if (!op) {
        err << "tavrik-batch: there is no operation named '" << r.operation << "' (see --list)\n";
        return kBatchUsage;
    }
    if (!op->Available() && !IsSlideShow(*op)) {
        err << "tavrik-batch: '" << op->command
            << "' is not available yet in this build; nothing was changed.\n";
        return kBatchUsage;
    }
    if (r.files.empty()) {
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
    std::string block = BuildBlock(*op, lines);
    if (IsSlideShow(*op)) return RunSlideShow(r, block, out, err, progress);
    try {
        if (op->prepare) block = op->prepare(block);
        if (op->check) {
            std::string reason = op->check(block);
            if (!reason.empty()) {
                err << "tavrik-batch: " << reason << '\n';
                return kBatchUsage;
            }
        }
    } catch (const TavrikError& e) {
        err << "tavrik-batch: " << e.what() << '\n';
        return kBatchUsage;
    }

    TQueue queue;
    const std::string here = WorkingFolder();
    for (const auto& f : r.files) queue.Add(AbsolutePath(f, here));
    if (!r.undoArchive.empty() && ArchiveIsAQueuedFile(AbsolutePath(r.undoArchive), queue)) {
        err << "tavrik-batch: the undo archive " << r.undoArchive
            << " is one of the files to process; nothing was changed.\n";
        return kBatchUsage;
    }
    BatchObserver observer(out, err, r.quiet, progress);
    queue.SetObserver(&observer);
    ArchiveFileSnapshot snapshot(queue, AbsolutePath(r.undoArchive));
    if (!r.undoArchive.empty()) queue.SetSnapshotTaker(&snapshot);
    try {
        RunOperation(*op, queue, block);
        snapshot.RecordAfterRun(err);
    } catch (const std::exception& e) {
        snapshot.RecordAfterRun(err);
        observer.ClearProgress();
        if (queue.LastFailedFile().empty()) {
            err << "tavrik-batch: stopped before the first file: " << e.what() << '\n';
        } else {
            err << "tavrik-batch: stopped at " << queue.LastFailedFile() << ": " << e.what()
                << '\n';
        }
        return kBatchStopped;
    }
    out.flush();
    return kBatchCompleted;
}

}  // namespace

int RunBatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             bool progressToTerminal) {
    BatchRequest r = ParseBatchArguments(args);
    switch (r.kind) {
        case BatchRequest::Kind::Usage:
            if (!r.error.empty()) err << "tavrik-batch: " << r.error << '\n';
            (r.error.empty() ? out : err) << BatchUsage();
            return r.error.empty() ? kBatchCompleted : kBatchUsage;
        case BatchRequest::Kind::List:
            PrintList(out);
            return kBatchCompleted;
        case BatchRequest::Kind::Help:
            return PrintHelp(r.operation, out, err);
        case BatchRequest::Kind::Undo:
            return RunUndo(r, out, err);
        case BatchRequest::Kind::Run:
            return RunOperationRequest(r, out, err, progressToTerminal && !r.quiet);
    }
    return kBatchUsage;
}

}  // namespace tavrik
