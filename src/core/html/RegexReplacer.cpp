#include "html/RegexReplacer.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>

#include "base/Errors.h"

namespace tavrik {

namespace {

std::string ErrorText(int code) {
    PCRE2_UCHAR buffer[256];
    const int length = pcre2_get_error_message(code, buffer, sizeof buffer);
    if (length < 0) return "error " + std::to_string(code);
    return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

}  // namespace

struct RegexReplacer::Engine {
    pcre2_code* code = nullptr;
    pcre2_match_context* context = nullptr;
    pcre2_jit_stack* jitStack = nullptr;

    ~Engine() {
        if (jitStack) pcre2_jit_stack_free(jitStack);
        if (context) pcre2_match_context_free(context);
        if (code) pcre2_code_free(code);
    }
};

RegexReplacer::RegexReplacer(std::string_view expression) : engine_(std::make_unique<Engine>()) {
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    // No UTF mode: page text is bytes and need not be valid UTF-8.
    engine_->code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression.data()), expression.size(),
                      PCRE2_DOTALL | PCRE2_DOLLAR_ENDONLY, &errorCode, &errorOffset, nullptr);
    if (!engine_->code) {
        Fail("Invalid regular expression \"%s\": %s at position %d",
             {expression, ErrorText(errorCode), std::to_string(errorOffset + 1)});
    }
    engine_->context = pcre2_match_context_create(nullptr);
    if (!engine_->context) Fail("Out of memory for the regular expression \"%s\"", {expression});
    // JIT is an optimisation only: without it the interpreter gives the same matches.
    if (pcre2_jit_compile(engine_->code, PCRE2_JIT_COMPLETE) == 0) {
        // Patterns like ".*x" on long pages need more than the default 32 KB JIT stack.
        engine_->jitStack = pcre2_jit_stack_create(32 * 1024, 8 * 1024 * 1024, nullptr);
        if (engine_->jitStack) {
            pcre2_jit_stack_assign(engine_->context, nullptr, engine_->jitStack);
        }
    }
}

RegexReplacer::~RegexReplacer() = default;

std::string RegexReplacer::ReplaceAll(std::string_view text, std::string_view replacement) const {
    std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> matchData(
        pcre2_match_data_create_from_pattern(engine_->code, nullptr), &pcre2_match_data_free);
    if (!matchData) Fail("Out of memory for a regular expression match");
    pcre2_match_data* match = matchData.get();
    const auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    const std::size_t n = text.size();
    std::string out;
    std::size_t copied = 0;
    std::size_t start = 0;
    int rc = 0;
    while (start <= n) {
        rc = pcre2_match(engine_->code, subject, n, start, 0, match, engine_->context);
        if (rc < 0) break;
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match);
        std::size_t matchStart = ovector[0];
        std::size_t matchEnd = ovector[1];
        // \K inside a lookaround can report a start before the previous match's end or an end
        // before the start; keep the output in order by clamping both.
        if (matchStart < copied) matchStart = copied;
        if (matchEnd < matchStart) matchEnd = matchStart;
        if (out.empty()) out.reserve(n + replacement.size());
        out.append(text.data() + copied, matchStart - copied);
        out.append(replacement);
        copied = matchEnd;
        // Move on past a non-empty match, or by one character after an empty one; always
        // forward, so the loop ends whatever the expression reports.
        std::size_t next = matchEnd > matchStart ? matchEnd : matchStart + 1;
        start = next > start ? next : start + 1;
    }
    if (rc < 0 && rc != PCRE2_ERROR_NOMATCH) {
        Fail("The regular expression gave up on this text: %s", {ErrorText(rc)});
    }
    if (copied < n) out.append(text.data() + copied, n - copied);
    return out;
}

std::string RegexReplaceAll(std::string_view expression, std::string_view text,
                            std::string_view replacement) {
    return RegexReplacer(expression).ReplaceAll(text, replacement);
}

}  // namespace tavrik
