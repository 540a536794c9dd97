#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "TestFiles.h"

namespace tavrik {
namespace {

using test::ReadFile;
using test::RunCommand;
using test::ShellQuote;
using test::TempDir;
using test::WriteFile;

// A copy of ./run beside stubs of scripts/install-deps and cmake that only log their calls; the
// cmake stub's build leaves stub programs in build/out that log theirs.
struct RunSandbox {
    TempDir dir;
    RunSandbox() {
        std::filesystem::copy_file(std::string(TAVRIK_SOURCE_DIR) + "/run", dir / "run");
        WriteFile(dir / "scripts/install-deps", "#!/bin/sh\necho \"install-deps $*\" >>\"$LOG\"\n");
        WriteFile(dir / "bin/cmake",
                  "#!/bin/sh\n"
                  "echo \"cmake $*\" >>\"$LOG\"\n"
                  "[ \"$1\" = --build ] || exit 0\n"
                  "mkdir -p build/out\n"
                  "for p in tavrik tavrik-batch; do\n"
                  "  printf '#!/bin/sh\\necho \"%s $*\" >>\"$LOG\"\\n' $p >build/out/$p\n"
                  "  chmod +x build/out/$p\n"
                  "done\n");
        for (const char* f : {"run", "scripts/install-deps", "bin/cmake"})
            chmod((dir / f).c_str(), 0755);
    }
    // Runs ./run with the environment settings given (after "env -u" of the display ones).
    int Run(const std::string& environment, const std::string& args, std::string* output) {
        return RunCommand("cd " + ShellQuote(dir.Path()) +
                              " && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LOG=log "
                              "PATH=" +
                              ShellQuote(dir / "bin") + ":\"$PATH\" " + environment + " ./run " +
                              args,
                          output);
    }
};

// Without a display ./run says so before installing or building anything; with --batch-only it
// installs and builds tavrik-batch alone.
TEST(RunScriptCliTest, TheDisplayIsCheckedBeforeAnythingIsInstalledOrBuilt) {
    const std::string configure =
        "cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRIK_BUILD_GUI=";
    const std::string off = " -DTAVRIK_BUILD_TESTS=OFF -DTAVRIK_BUILD_BENCH=OFF\n";
    struct Case {
        const char* environment;
        const char* args;
        int status;
        std::string log;
    };
    const Case cases[] = {
        {"", "", 1, ""},
        {"QT_QPA_PLATFORM=xcb", "", 1, ""},
        {"QT_QPA_PLATFORM=wayland DISPLAY=:5", "", 1, ""},
        {"", "--batch-only --list", 0,
         "install-deps --for batch\n" + configure + "OFF" + off +
             "cmake --build build --target tavrik-batch\ntavrik-batch --list\n"},
        {"DISPLAY=:5", "site", 0,
         "install-deps --for run\n" + configure + "ON" + off +
             "cmake --build build\ntavrik site\n"},
        {"QT_QPA_PLATFORM=offscreen", "", 0,
         "install-deps --for run\n" + configure + "ON" + off + "cmake --build build\ntavrik \n"},
    };
    for (const Case& c : cases) {
        RunSandbox sandbox;
        std::string out;
        EXPECT_EQ(sandbox.Run(c.environment, c.args, &out), c.status)
            << c.environment << " " << c.args << "\n"
            << out;
        const std::string log =
            test::Exists(sandbox.dir / "log") ? ReadFile(sandbox.dir / "log") : "";
        EXPECT_EQ(log, c.log) << c.environment << " " << c.args;
        if (c.status == 1) {
            EXPECT_EQ(out,
                      "./run needs X11 or Wayland; tavrik-batch works without one, built by "
                      "./run --batch-only or cmake --build build --target tavrik-batch\n");
        }
    }
}

// The desktop program without a display says so in one line instead of aborting inside Qt; a
// platform that needs no display still starts (the --version answer needs none at all).
TEST(RunScriptCliTest, TheDesktopProgramWithoutADisplaySaysSo) {
    const std::string tavrik = std::string(TAVRIK_OUT_DIR) + "/tavrik";
    if (!test::Exists(tavrik)) GTEST_SKIP() << "the desktop program is not built";
    const std::string unset = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ";
    for (const char* platform : {"", "QT_QPA_PLATFORM=xcb ", "QT_QPA_PLATFORM='wayland;xcb' "}) {
        std::string out;
        EXPECT_EQ(RunCommand(unset + platform + tavrik, &out), 1) << platform;
        EXPECT_EQ(out,
                  "tavrik: no display (X11 or Wayland) is available; tavrik-batch runs every "
                  "operation without one\n")
            << platform;
    }
    std::string out;
    EXPECT_EQ(RunCommand(unset + tavrik + " --version", &out), 0) << out;
}

// install-deps installs a group's missing packages only; without root and without sudo it says
// what to install and how. Every package is missing here (a dpkg-query stub) and apt-get logs.
TEST(RunScriptCliTest, InstallDepsInstallsItsGroupOrSaysHow) {
    TempDir dir;
    WriteFile(dir / "bin/dpkg-query", "#!/bin/sh\nexit 1\n");
    WriteFile(dir / "bin/apt-get", "#!/bin/sh\necho \"apt-get $*\" >>\"$LOG\"\n");
    for (const char* f : {"bin/dpkg-query", "bin/apt-get"}) chmod((dir / f).c_str(), 0755);
    // A PATH of the stubs and the few tools the script uses, so that no sudo is found.
    for (const char* tool : {"grep", "id"}) {
        ASSERT_EQ(symlink((std::string("/usr/bin/") + tool).c_str(), (dir / "bin/" + tool).c_str()),
                  0);
    }
    const std::string script = std::string(TAVRIK_SOURCE_DIR) + "/scripts/install-deps";
    const std::string env =
        "cd " + ShellQuote(dir.Path()) + " && LOG=log PATH=" + ShellQuote(dir / "bin") + " ";
    struct Case {
        const char* args;
        std::vector<std::string> has, lacks;
    };
    const Case cases[] = {
        {"--for batch", {"libsodium-dev", "cmake"}, {"qt6-base-dev", "libgtest-dev"}},
        {"--for run", {"libsodium-dev", "qt6-base-dev"}, {"libgtest-dev", "hyperfine"}},
        {"", {"libsodium-dev", "qt6-base-dev", "libgtest-dev", "hyperfine"}, {}},
    };
    if (::geteuid() == 0) {
        for (const Case& c : cases) {
            std::filesystem::remove(dir / "log");
            std::string out;
            ASSERT_EQ(RunCommand(env + "/bin/bash " + ShellQuote(script) + " " + c.args, &out), 0)
                << out;
            const std::string log = ReadFile(dir / "log");
            for (const std::string& p : c.has) EXPECT_NE(log.find(" " + p), std::string::npos) << p;
            for (const std::string& p : c.lacks)
                EXPECT_EQ(log.find(" " + p), std::string::npos) << p;
        }
    }
    if (::geteuid() != 0 || !test::Exists("/usr/bin/setpriv")) GTEST_SKIP() << "needs root";
    std::filesystem::remove(dir / "log");
    chmod(dir.Path().c_str(), 0777);
    std::string out;
    EXPECT_EQ(RunCommand(env +
                             "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups "
                             "/bin/bash " +
                             ShellQuote(script) + " --for batch",
                         &out),
              1);
    EXPECT_FALSE(test::Exists(dir / "log"));
    EXPECT_NE(out.find("install-deps: these packages are missing: build-essential"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("apt-get install --no-install-recommends build-essential"),
              std::string::npos)
        << out;
}

}  // namespace
}  // namespace tavrik
