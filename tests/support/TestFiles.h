#pragma once

#include <string>
#include <string_view>

namespace tavrik::test {

// A fresh folder under $TMPDIR, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    // Path of a name inside the folder.
    std::string operator/(std::string_view name) const;

private:
    std::string path_;
};

// Writes bytes to a file (creating folders on the way); throws on failure.
void WriteFile(const std::string& path, std::string_view bytes);
// The whole file; throws when it cannot be read.
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);
// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();

private:
    std::string name_;
    std::string old_;
    bool had_ = false;
};

// Runs a shell command; returns its exit status and fills `output` with stdout and stderr.
int RunCommand(const std::string& command, std::string* output = nullptr);

// Quotes a text for the shell.
std::string ShellQuote(std::string_view text);

}  // namespace tavrik::test
