// The data generator's frame: jobs that each make a few files, run in parallel, redone only
// when their inputs changed.
//
// A job names its outputs (paths below one of two roots: the stage, which becomes the staged
// installation, and the work folder, which holds intermediate files such as loose clips) and a
// key: a hash over everything that decides its bytes (source text, tool versions, settings).
// The manifest (stage/.content-manifest) records each job's key and the size, time and hash of
// each output. A job whose key is unchanged and whose outputs are still as recorded is skipped;
// its recorded hashes count towards the checksum. Outputs that no job names any more are
// deleted. Jobs may depend on other jobs: a job starts when those are done, and its key is
// computed only then, so it can hash what they made.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace content {

enum class Root { kStage, kWork };

struct Output {
    Root root;
    std::string path;  // relative, with '/'
};

// The hashes of the outputs of the jobs finished so far in a run (made or kept).
struct RecordedHashes {
    std::mutex lock;
    std::map<std::string, std::string> byOutput;  // "stage:path" or "work:path" -> hash
};

struct Paths {
    std::string stage;   // absolute
    std::string work;    // absolute
    std::string source;  // the content/ source folder, absolute
    std::string Abs(const Output& o) const;
    // The hash the manifest records for an output of a finished job (a dependency of the
    // caller), so that a key over many outputs need not read them again; outside a run, or for
    // an output no finished job names, the file is hashed.
    std::string RecordedHash(const Output& o) const;
    std::shared_ptr<RecordedHashes> recorded = std::make_shared<RecordedHashes>();
};

struct Job {
    std::string name;  // unique
    std::vector<Output> outputs;
    std::vector<std::string> deps;  // names of jobs that must finish first
    // The inputs' hash; called when the deps are done. An empty key means "always redo".
    std::function<std::string(const Paths&)> key;
    // Makes the outputs. False with `*error` on failure; outputs are then removed.
    std::function<bool(const Paths&, std::string* error)> run;
};

struct RunStats {
    int jobs = 0;
    int ran = 0;
    int skipped = 0;
    int failed = 0;
    int files = 0;
    std::string checksum;  // hex; over every output's path and hash, in path order
    std::vector<std::string> errors;
};

class Generator {
  public:
    explicit Generator(Paths paths) : paths_(std::move(paths)) {}
    void Add(Job job);
    // Moves the other generator's jobs into this one.
    void TakeJobs(Generator& other);
    void SetThreads(int n) { threads_ = n > 0 ? n : 1; }
    void SetForce(bool force) { force_ = force; }
    // Runs every job (or skips it), writes the manifest and deletes stale outputs.
    RunStats Run();
    const Paths& GetPaths() const { return paths_; }

  private:
    Paths paths_;
    std::vector<Job> jobs_;
    int threads_ = 1;
    bool force_ = false;
};

// ---- Helpers for jobs ----

std::string HashBytes(const std::string& bytes);  // hex SHA-256
std::string HashFile(const std::string& path);    // "" when unreadable
// Hash of several parts, each length-prefixed so that the parts cannot run into each other.
std::string HashParts(const std::vector<std::string>& parts);
bool ReadFile(const std::string& path, std::string* bytes);
// Writes through a temporary file renamed over the target; makes the folders.
bool WriteFileAtomic(const std::string& path, const std::string& bytes);
bool MakeParentFolders(const std::string& path);

}  // namespace content
