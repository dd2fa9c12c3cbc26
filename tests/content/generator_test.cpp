// The generator's frame: skipping what is up to date, redoing what changed, dependencies,
// failures and stale outputs, with small jobs that write text files.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "content/generator.h"

namespace fs = std::filesystem;
using namespace content;

namespace {

// Gives each test an empty root with stage and work folders below it. The tests build a new
// Generator for each run over the same paths, so what a later run knows of an earlier one comes
// from the disk. runs_ belongs to the fixture and adds up over all the runs of a test.
class GeneratorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name together keep tests apart when they run in parallel.
        root_ = fs::temp_directory_path() /
                ("kestrix-gen-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        paths_ = {(root_ / "stage").string(), (root_ / "work").string(), root_.string()};
    }
    void TearDown() override { fs::remove_all(root_); }

    // A job writing `text` to stage/<name>.txt, counting its runs.
    Job TextJob(const std::string& name, const std::string* text,
                std::vector<std::string> deps = {}) {
        Job j;
        j.name = name;
        j.outputs = {{Root::kStage, name + ".txt"}};
        j.deps = std::move(deps);
        // The key reads the text through the pointer when it is asked for, so a test changes a job
        // by assigning to its string. That string must outlive the run.
        j.key = [text](const Paths&) { return HashBytes(*text); };
        j.run = [this, name, text](const Paths& p, std::string* error) {
            // Counted before the failure check, so a failed attempt counts as a run. The map has
            // no lock: the tests that use two text jobs make b wait for a, so two jobs do not
            // count at once.
            ++runs_[name];
            if (*text == "fail") {
                *error = "asked to fail";
                return false;
            }
            return WriteFileAtomic(p.stage + "/" + name + ".txt", *text);
        };
        return j;
    }

    // Job b depends on a, so a map that holds b must hold a as well.
    RunStats RunAll(const std::map<std::string, std::string*>& jobs, bool force = false) {
        Generator g(paths_);
        g.SetThreads(4);
        g.SetForce(force);
        for (const auto& [name, text] : jobs)
            g.Add(
                TextJob(name, text,
                        name == "b" ? std::vector<std::string>{"a"} : std::vector<std::string>{}));
        return g.Run();
    }

    fs::path root_;
    Paths paths_;
    std::map<std::string, int> runs_;
};

TEST_F(GeneratorTest, SecondRunSkipsEverythingAndGivesTheSameChecksum) {
    std::string a = "alpha", b = "beta";
    const RunStats first = RunAll({{"a", &a}, {"b", &b}});
    EXPECT_EQ(first.ran, 2);
    EXPECT_EQ(first.files, 2);
    const RunStats second = RunAll({{"a", &a}, {"b", &b}});
    EXPECT_EQ(second.ran, 0);
    EXPECT_EQ(second.skipped, 2);
    // The checksum covers kept outputs too: nothing ran this time, yet it equals that of the run
    // that wrote both files.
    EXPECT_EQ(second.checksum, first.checksum);
    EXPECT_EQ(runs_["a"], 1);
    // A forced run makes everything again, to the same bytes.
    const RunStats forced = RunAll({{"a", &a}, {"b", &b}}, true);
    EXPECT_EQ(forced.ran, 2);
    EXPECT_EQ(forced.checksum, first.checksum);
}

TEST_F(GeneratorTest, RedoesAJobWhoseKeyChangedOrWhoseOutputWasTouched) {
    std::string a = "alpha", b = "beta";
    const RunStats first = RunAll({{"a", &a}, {"b", &b}});
    // Only a's key changes. Job b depends on a, but its key hashes just its own text, so b is
    // kept: a dependency sets the order and does not by itself cause a new run.
    a = "ALPHA";
    const RunStats changed = RunAll({{"a", &a}, {"b", &b}});
    EXPECT_EQ(changed.ran, 1);
    EXPECT_NE(changed.checksum, first.checksum);
    EXPECT_EQ(runs_["a"], 2);
    EXPECT_EQ(runs_["b"], 1);

    // With both keys unchanged, a missing output alone is enough to make b run again.
    fs::remove(paths_.stage + "/b.txt");
    EXPECT_EQ(RunAll({{"a", &a}, {"b", &b}}).ran, 1);
    EXPECT_EQ(runs_["b"], 2);
    // The new content differs in length from "beta", so the change shows without comparing the
    // bytes. The run must put the job's own text back.
    WriteFileAtomic(paths_.stage + "/b.txt", "edited by hand, longer than before");
    EXPECT_EQ(RunAll({{"a", &a}, {"b", &b}}).ran, 1);
    std::string text;
    ReadFile(paths_.stage + "/b.txt", &text);
    EXPECT_EQ(text, "beta");
}

TEST_F(GeneratorTest, AFailedJobFailsItsDependentsAndIsTriedAgain) {
    std::string a = "fail", b = "beta";
    const RunStats failed = RunAll({{"a", &a}, {"b", &b}});
    // Both jobs count as failed, though only a was run.
    EXPECT_EQ(failed.failed, 2);
    EXPECT_EQ(runs_["b"], 0);  // never started
    EXPECT_FALSE(fs::exists(paths_.stage + "/a.txt"));
    // The failure was not recorded as done: with the text corrected, a runs again and b runs for
    // the first time.
    a = "alpha";
    const RunStats fixed = RunAll({{"a", &a}, {"b", &b}});
    EXPECT_EQ(fixed.failed, 0);
    EXPECT_EQ(fixed.ran, 2);
}

TEST_F(GeneratorTest, DependentsStartAfterTheirDependencies) {
    std::string a = "alpha";
    Generator g(paths_);
    // More threads than jobs, so only the dependency can hold b back.
    g.SetThreads(8);
    g.Add(TextJob("a", &a));
    Job reader;
    reader.name = "b";
    reader.deps = {"a"};
    reader.outputs = {{Root::kWork, "copy.txt"}};
    // The key hashes a file that job a writes, so it means something only once a has finished. The
    // order matters for the key as well as for the run.
    reader.key = [](const Paths& p) { return HashFile(p.stage + "/a.txt"); };
    reader.run = [](const Paths& p, std::string* error) {
        std::string text;
        if (!ReadFile(p.stage + "/a.txt", &text)) {
            *error = "a.txt not there yet";
            return false;
        }
        return WriteFileAtomic(p.work + "/copy.txt", text);
    };
    g.Add(std::move(reader));
    const RunStats stats = g.Run();
    EXPECT_EQ(stats.failed, 0);
    EXPECT_TRUE(fs::exists(paths_.work + "/copy.txt"));
}

// A key over a dependency's outputs takes their hashes from the run (made) or the manifest
// (kept): it follows a change of the dependency without reading its files again.
TEST_F(GeneratorTest, KeysCanUseTheRecordedHashesOfTheirDependencies) {
    std::string a = "alpha";
    int packs = 0;
    // Each call is a separate run over the same folders. The string a and the counter packs are
    // captured by reference, so changes carry over between calls.
    auto run = [&] {
        Generator g(paths_);
        g.SetThreads(4);
        g.Add(TextJob("a", &a));
        Job pack;
        pack.name = "pack";
        pack.deps = {"a"};
        pack.outputs = {{Root::kStage, "pack.txt"}};
        pack.key = [](const Paths& p) { return p.RecordedHash({Root::kStage, "a.txt"}); };
        pack.run = [&packs](const Paths& p, std::string*) {
            ++packs;
            return WriteFileAtomic(p.stage + "/pack.txt", "packed");
        };
        g.Add(std::move(pack));
        return g.Run();
    };
    EXPECT_EQ(run().ran, 2);
    EXPECT_EQ(packs, 1);
    a = "ALPHA";
    EXPECT_EQ(run().ran, 2);  // the dependency's new hash changes the key
    EXPECT_EQ(packs, 2);

    // The kept output is not read again: bytes changed behind the manifest's back (same size
    // and time) leave the key as recorded.
    const std::string file = paths_.stage + "/a.txt";
    // The time is read before the write and put back after it. "alpha" is as long as "ALPHA", so
    // neither size nor time gives the change away, and both jobs are skipped.
    const auto time = fs::last_write_time(file);
    WriteFileAtomic(file, "alpha");
    fs::last_write_time(file, time);
    EXPECT_EQ(run().ran, 0);
    EXPECT_EQ(packs, 2);
}

TEST_F(GeneratorTest, OutputsNoJobNamesAnyMoreAreDeleted) {
    std::string a = "alpha", b = "beta";
    RunAll({{"a", &a}, {"b", &b}});
    ASSERT_TRUE(fs::exists(paths_.stage + "/b.txt"));
    // The second run knows only a, so b's file, left by the first run, is removed and the file
    // count drops to 1.
    const RunStats stats = RunAll({{"a", &a}});
    EXPECT_EQ(stats.files, 1);
    EXPECT_FALSE(fs::exists(paths_.stage + "/b.txt"));
    EXPECT_TRUE(fs::exists(paths_.stage + "/a.txt"));
}

TEST_F(GeneratorTest, UnknownDependencyAndDuplicateNamesAreRefused) {
    std::string a = "alpha";
    Generator dup(paths_);
    dup.Add(TextJob("a", &a));
    dup.Add(TextJob("a", &a));
    // A refusal shows as failed jobs in the statistics. The tests ask for more than zero and leave
    // the exact number open.
    EXPECT_GT(dup.Run().failed, 0);
    Generator missing(paths_);
    missing.Add(TextJob("a", &a, {"nowhere"}));
    EXPECT_GT(missing.Run().failed, 0);
}

}  // namespace
