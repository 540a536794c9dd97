#include "CommandLine.h"

#include <charconv>

#include "engine/RunControl.h"

namespace tavrik {

namespace {

// "KEY=VALUE" or "KEY@=PATH" where KEY is letters, digits and underscores; keys match without
// regard to letter case, as in the block.
bool SplitKeyValue(const std::string& arg, std::string& key, std::string& value, bool& fromFile) {
    size_t eq = arg.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    size_t keyEnd = eq;
    fromFile = arg[eq - 1] == '@';
    if (fromFile) --keyEnd;
    if (keyEnd == 0) return false;
    for (size_t i = 0; i < keyEnd; ++i) {
        char c = arg[i];
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
                  (i > 0 && c >= '0' && c <= '9');
        if (!ok) return false;
    }
    key = arg.substr(0, keyEnd);
    value = arg.substr(eq + 1);
    return true;
}

// The number of --jobs, or 0 when it is not a whole number from 1 to kMostJobs.
int JobsValue(const std::string& text) {
    int jobs = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, jobs);
    if (error != std::errc() || stop != end || jobs < 1 || jobs > kMostJobs) return 0;
    return jobs;
}

enum class RunOption { None, Taken, Invalid };

// The options that shape a run; they may stand before or after the operation (before "--"),
// so that "--dry-run" written last still keeps the run from touching anything.
RunOption TakeRunOption(const std::vector<std::string>& args, size_t& i, BatchRequest& r) {
    const std::string& a = args[i];
    auto invalid = [&](std::string message) {
        r.kind = BatchRequest::Kind::Usage;
        r.error = std::move(message);
        return RunOption::Invalid;
    };
    if (a == "--dry-run") {
        r.dryRun = true;
    } else if (a == "--keep-going") {
        r.keepGoing = true;
    } else if (a == "--keep-dates") {
        r.keepDates = true;
    } else if (a == "--recursive" || a == "-r") {
        r.recursive = true;
    } else if (a == "--line-ends=crlf" || a == "--line-ends=keep") {
        r.keepLineEnds = a == "--line-ends=keep";
    } else if (a.rfind("--line-ends", 0) == 0) {
        return invalid("--line-ends takes crlf or keep: " + a);
    } else if (a == "--report" || a == "--mask") {
        if (i + 1 >= args.size()) return invalid(a + " needs a value");
        (a == "--report" ? r.reportFile : r.mask) = args[++i];
    } else if (a == "--jobs" || a.rfind("--jobs=", 0) == 0) {
        if (a == "--jobs" && i + 1 >= args.size()) return invalid("--jobs needs a number");
        const std::string value = a == "--jobs" ? args[++i] : a.substr(7);
        r.jobs = JobsValue(value);
        if (r.jobs == 0) return invalid("--jobs takes a number from 1 to 256, not '" + value + "'");
    } else if (a.rfind("--report=", 0) == 0) {
        r.reportFile = a.substr(9);
    } else if (a.rfind("--mask=", 0) == 0) {
        r.mask = a.substr(7);
    } else {
        return RunOption::None;
    }
    return RunOption::Taken;
}

}  // namespace

std::string BatchUsage() {
    return "usage: tavrik-batch [OPTION ...] OPERATION [KEY=VALUE ...] [KEY@=PATH ...] [--] FILE "
           "...\n"
           "       tavrik-batch undo [--force] FILE\n"
           "       tavrik-batch --list\n"
           "       tavrik-batch help OPERATION\n"
           "       tavrik-batch --version\n"
           "options:\n"
           "  --undo-archive FILE  archive the files (or names) first; 'tavrik-batch undo FILE' "
           "restores "
           "them\n"
           "  --quiet, -q          no status lines\n"
           "  --dry-run            change nothing; print what would change (diff, old -> new,\n"
           "                       image sizes, tag fields, slide show files)\n"
           "  --keep-going         report a failing file and go on; summary at the end\n"
           "  --report FILE        write what happened to every file as JSON\n"
           "  --keep-dates         rewritten files keep their modification time\n"
           "  --line-ends=crlf|keep  rewritten pages get CR LF lines (default) or keep their own\n"
           "  --recursive          walk folders given as FILE (hidden entries and folder links\n"
           "                       skipped)\n"
           "  --mask MASK          with --recursive: only files whose name matches (default *)\n"
           "  --jobs N             files worked on at once (1 to 256; default: one per core);\n"
           "                       results are still put in place and reported in order\n"
           "SIGINT or SIGTERM finishes the current file and stops (exit 130 / 143).\n";
}

BatchRequest ParseBatchArguments(const std::vector<std::string>& args) {
    BatchRequest r;
    size_t i = 0;
    auto usage = [&](std::string message) {
        r.kind = BatchRequest::Kind::Usage;
        r.error = std::move(message);
        return r;
    };
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        const RunOption taken = TakeRunOption(args, i, r);
        if (taken == RunOption::Invalid) return r;
        if (taken == RunOption::Taken) continue;
        if (a == "--quiet" || a == "-q") {
            r.quiet = true;
        } else if (a == "--undo-archive") {
            if (i + 1 >= args.size()) return usage("--undo-archive needs a file name");
            r.undoArchive = args[++i];
        } else if (a.rfind("--undo-archive=", 0) == 0) {
            r.undoArchive = a.substr(15);
        } else if (a == "--list") {
            r.kind = BatchRequest::Kind::List;
            return r;
        } else if (a == "--version") {
            r.kind = BatchRequest::Kind::Version;
            return r;
        } else if (a == "--help" || a == "-h") {
            r.kind = BatchRequest::Kind::Usage;
            return r;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            return usage("unknown option " + a);
        } else {
            break;
        }
    }
    if (i >= args.size()) return usage("no operation given");
    const std::string& word = args[i++];
    if (word == "help") {
        if (i >= args.size()) return usage("help needs an operation name");
        r.kind = BatchRequest::Kind::Help;
        r.operation = args[i];
        return r;
    }
    if (word == "undo") {
        std::vector<std::string> archives;
        for (; i < args.size(); ++i) {
            if (args[i] == "--force") {
                r.force = true;
            } else {
                archives.push_back(args[i]);
            }
        }
        if (archives.size() != 1) return usage("undo needs exactly one archive file");
        r.kind = BatchRequest::Kind::Undo;
        r.undoArchive = archives.front();
        return r;
    }
    r.kind = BatchRequest::Kind::Run;
    r.operation = word;
    bool filesOnly = false;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string key, value;
        bool fromFile = false;
        if (!filesOnly && a == "--") {
            filesOnly = true;
        } else if (!filesOnly && TakeRunOption(args, i, r) != RunOption::None) {
            if (r.kind == BatchRequest::Kind::Usage) return r;
        } else if (!filesOnly && SplitKeyValue(a, key, value, fromFile)) {
            (fromFile ? r.valueFiles : r.values).emplace_back(key, value);
        } else {
            r.files.push_back(a);
        }
    }
    if (r.mask != "*" && !r.recursive) return usage("--mask applies to --recursive only");
    return r;
}

}  // namespace tavrik
