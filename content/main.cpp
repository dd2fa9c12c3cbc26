// kestrix-data: makes the data tree of the staged installation.
//   kestrix-data --out STAGE [--work DIR] [--source DIR] [--jobs N] [--force] [--sheets]
//   kestrix-data --out STAGE --ini      only (re)writes STAGE/windows/orvane.ini for STAGE
// Prints what it did and one checksum over every file it made; exits 1 on any failure.
#include <QGuiApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "content/generator.h"
#include "content/jobs.h"

namespace fs = std::filesystem;

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: kestrix-data --out STAGE [--work DIR] [--source DIR] [--jobs N] "
                 "[--force] [--sheets] [--ini]\n");
    return 2;
}

// The path need not exist yet: weakly_canonical resolves the part that does and tidies the rest by
// its text, so a ".." joined on later works from a clean base.
std::string Absolute(const std::string& path) {
    return fs::weakly_canonical(fs::absolute(path)).string();
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, work, source = KESTRIX_CONTENT_SOURCE;
    // hardware_concurrency may return 0 when the count is unknown; the inner max turns that into
    // 1, and the outer min stops at 8 on larger machines.
    int jobs = int(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
    bool force = false, sheets = false, iniOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument and moves `i` past it, so the loop does not read it as an
        // option. When the option comes last it gives an empty string: "--out" then fails the
        // check below, and "--jobs" becomes 0 through atoi and fails it too.
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--out")
            out = value();
        else if (a == "--work")
            work = value();
        else if (a == "--source")
            source = value();
        else if (a == "--jobs")
            jobs = std::atoi(value().c_str());
        else if (a == "--force")
            force = true;
        else if (a == "--sheets")
            sheets = true;
        else if (a == "--ini")
            iniOnly = true;
        else
            return Usage();
    }
    if (out.empty() || jobs < 1)
        return Usage();
    content::Paths paths;
    paths.stage = Absolute(out);
    // The default is a sibling of the stage, not a folder inside it: /a/stage gives
    // /a/content-work.
    paths.work = work.empty() ? Absolute(paths.stage + "/../content-work") : Absolute(work);
    paths.source = Absolute(source);
    std::string error;
    // This way out comes before Qt starts and before jobs are added, so it needs neither a display
    // setting nor the work folder.
    if (iniOnly) {
        if (!content::WriteStageIni(paths.stage, &error)) {
            std::fprintf(stderr, "kestrix-data: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }

    // Headless: the sheets and the lineup's names draw fonts into images only.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        // Qt wants a private runtime folder; the work folder holds one.
        const std::string runtime = paths.work + "/runtime";
        fs::create_directories(runtime);
        // "replace" sets the mode to exactly owner read, write and search, dropping group and
        // other bits that the umask let through or an earlier run left.
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    // Qt reads the platform and the runtime folder from the environment while it is constructed,
    // so both setenv calls must stay above this line.
    auto app = std::make_unique<QGuiApplication>(argc, argv);

    const auto start = std::chrono::steady_clock::now();
    content::Generator generator(paths);
    generator.SetThreads(jobs);
    generator.SetForce(force);
    if (!content::AddAllJobs(generator, &error)) {
        std::fprintf(stderr, "kestrix-data: %s\n", error.c_str());
        return 1;
    }
    const content::RunStats stats = generator.Run();
    // The errors go to stderr, which is not buffered like stdout; flushing first keeps them after
    // the output already printed when both go to one place.
    std::fflush(stdout);
    for (const auto& e : stats.errors)
        std::fprintf(stderr, "kestrix-data: %s\n", e.c_str());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("kestrix-data: %d jobs (%d made, %d up to date, %d failed), %d files, %.1f s\n",
                stats.jobs, stats.ran, stats.skipped, stats.failed, stats.files, seconds);
    std::printf("kestrix-data: checksum %s\n", stats.checksum.c_str());
    // A failed job ends the run here, so contact sheets are drawn only from a run in which no job
    // failed.
    if (stats.failed)
        return 1;
    if (sheets) {
        const std::string folder = Absolute(paths.stage + "/../content-sheets");
        if (!content::MakeSheets(paths, folder, &error)) {
            std::fprintf(stderr, "kestrix-data: %s\n", error.c_str());
            return 1;
        }
        std::printf("kestrix-data: contact sheets in %s\n", folder.c_str());
    }
    return 0;
}
