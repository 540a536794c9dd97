// Every text operation of the web page mode: the first byte picks the operation, the next
// piece holds KEY=VALUE lines for its block, the rest is the page.
#include <vector>

#include "Operations.h"
#include "FuzzSupport.h"
#include "engine/OperationTable.h"
#include "engine/ParamBlock.h"

namespace {

// The text operations, less add-image-sizes: it opens the picture files a page names, which a
// fuzzer could point at devices and pipes.
const std::vector<const tavrik::Operation*>& TextOperations() {
    static const std::vector<const tavrik::Operation*> ops = [] {
        std::vector<const tavrik::Operation*> out;
        for (const tavrik::Operation& op : tavrik::Operations().Rows()) {
            if (op.pass == tavrik::PassKind::Text && op.textCallback &&
                op.command != "add-image-sizes") {
                out.push_back(&op);
            }
        }
        return out;
    }();
    return ops;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const auto& ops = TextOperations();
    const tavrik::Operation& op = *ops[data[0] % ops.size()];
    tavrik::fuzz::Pieces pieces(data + 1, size - 1);
    // Keys that name files are left at their defaults for the same reason.
    std::string lines;
    const std::string given = pieces.Next();
    size_t at = 0;
    while (at < given.size()) {
        size_t end = given.find('\n', at);
        if (end == std::string::npos) end = given.size();
        const std::string line = given.substr(at, end - at);
        at = end + 1;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const tavrik::OperationKey* key = op.FindKey(line.substr(0, eq));
        if (!key || key->type == tavrik::KeyType::Path) continue;
        tavrik::AppendParam(lines, key->name, line.substr(eq + 1));
    }
    std::string block = tavrik::BuildBlock(op, lines);
    tavrik::AppendParam(block, "_FILENAME", "/nonexistent/tavrik-fuzz/page.html");
    try {
        if (op.check && !op.check(block).empty()) return 0;
        (void)op.textCallback(pieces.Rest(), block);
    } catch (const std::exception&) {
        // Refusing an input with a message is fine; only crashes count.
    }
    return 0;
}
