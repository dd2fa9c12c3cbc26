/*
 * Runs jobs on a pool of threads and keeps earlier results that the manifest shows to be
 * unchanged. Run resolves dependency names to indexes, lets the workers pick ready jobs, and after
 * joining them writes the manifest, deletes stale outputs and computes the checksum. Job states
 * and statistics are shared under a mutex local to Run. Output hashes pass between jobs through
 * the recorded table, which has its own lock and which a key function reads by way of
 * RecordedHash. Jobs and settings must be in place before Run is called.
 */
#include "content/generator.h"

#include <QCryptographicHash>

#include <unistd.h>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace content {

namespace {

constexpr const char* kManifestName = ".content-manifest";
constexpr const char* kManifestTag = "kestrix-content-manifest 1";

// Size and time decide whether an output is still as recorded; the hash is carried along for keys
// and the checksum.
struct FileState {
    std::uint64_t size = 0;
    std::int64_t mtime = 0;
    std::string hash;
};

struct JobRecord {
    std::string key;
    std::map<std::string, FileState> outputs;  // "stage:path" or "work:path"
};

// The prefix keeps equal relative paths under the two roots apart. AbsOfId turns the id back into
// a path.
std::string OutputId(const Output& o) {
    return (o.root == Root::kStage ? "stage:" : "work:") + o.path;
}

// Uses the error_code overloads, so a missing file gives false instead of an exception. The time
// is the file clock's raw tick count, good only for comparing with another such count.
bool StatFile(const std::string& path, std::uint64_t* size, std::int64_t* mtime) {
    std::error_code ec;
    const auto s = fs::file_size(path, ec);
    if (ec)
        return false;
    const auto t = fs::last_write_time(path, ec);
    if (ec)
        return false;
    *size = s;
    *mtime = std::int64_t(t.time_since_epoch().count());
    return true;
}

std::map<std::string, JobRecord> ReadManifest(const std::string& path) {
    std::map<std::string, JobRecord> jobs;
    std::ifstream in(path);
    std::string line;
    // A missing manifest or another first line counts as no records, so every job is redone.
    // Fields are split at tabs, so job names, keys and paths must not contain tabs or line breaks.
    if (!std::getline(in, line) || line != kManifestTag)
        return jobs;
    JobRecord* current = nullptr;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string part;
        while (std::getline(ss, part, '\t'))
            f.push_back(part);
        if (f.size() == 3 && f[0] == "job") {
            current = &jobs[f[1]];
            current->key = f[2];
        } else if (f.size() == 5 && f[0] == "out" && current) {
            FileState st;
            st.size = std::stoull(f[2]);
            st.mtime = std::stoll(f[3]);
            st.hash = f[4];
            current->outputs[f[1]] = st;
        }
    }
    return jobs;
}

// "stage:a/b" becomes the stage folder plus "/a/b". An id with neither prefix gives "", which the
// stale pass in Run skips.
std::string AbsOfId(const Paths& paths, const std::string& id) {
    if (id.rfind("stage:", 0) == 0)
        return paths.stage + "/" + id.substr(6);
    if (id.rfind("work:", 0) == 0)
        return paths.work + "/" + id.substr(5);
    return "";
}

}  // namespace

std::string Paths::Abs(const Output& o) const {
    return (o.root == Root::kStage ? stage : work) + "/" + o.path;
}

std::string Paths::RecordedHash(const Output& o) const {
    {
        // The inner block ends the lock before the fallback below, so other threads are not held
        // up while a file is read and hashed.
        std::lock_guard<std::mutex> hold(recorded->lock);
        auto it = recorded->byOutput.find(OutputId(o));
        if (it != recorded->byOutput.end())
            return it->second;
    }
    return HashFile(Abs(o));
}

void Generator::Add(Job job) {
    jobs_.push_back(std::move(job));
}

void Generator::TakeJobs(Generator& other) {
    for (auto& j : other.jobs_)
        jobs_.push_back(std::move(j));
    other.jobs_.clear();
}

RunStats Generator::Run() {
    RunStats stats;
    stats.jobs = int(jobs_.size());
    {
        // Hashes left from an earlier Run would otherwise be handed to key functions before the
        // outputs are made again.
        std::lock_guard<std::mutex> hold(paths_.recorded->lock);
        paths_.recorded->byOutput.clear();
    }
    const std::string manifestPath = paths_.stage + "/" + kManifestName;
    // With an empty map no job finds an old record to match, which is all that forcing does.
    const std::map<std::string, JobRecord> old =
        force_ ? std::map<std::string, JobRecord>{} : ReadManifest(manifestPath);
    // A forced run still deletes what the old manifest listed and nothing names any more.
    const std::map<std::string, JobRecord> oldForStale = ReadManifest(manifestPath);

    std::map<std::string, size_t> byName;
    for (size_t i = 0; i < jobs_.size(); ++i) {
        // Names identify jobs both in dependency lists and in the manifest, so a duplicate ends
        // the run before any job starts or the manifest is touched.
        if (!byName.emplace(jobs_[i].name, i).second) {
            stats.errors.push_back("duplicate job " + jobs_[i].name);
            stats.failed = 1;
            return stats;
        }
    }
    // Filled only once all names are known, so a job may depend on one that was added after it.
    std::vector<std::vector<size_t>> deps(jobs_.size());
    for (size_t i = 0; i < jobs_.size(); ++i) {
        for (const auto& d : jobs_[i].deps) {
            auto it = byName.find(d);
            if (it == byName.end()) {
                stats.errors.push_back(jobs_[i].name + ": unknown dependency " + d);
                stats.failed = 1;
                return stats;
            }
            deps[i].push_back(it->second);
        }
    }

    enum State { kWaiting, kRunning, kDone, kFailed };
    std::vector<State> state(jobs_.size(), kWaiting);
    // Each element is written only by the worker that runs that job, and read by others only after
    // the join, so it needs no lock.
    std::vector<JobRecord> result(jobs_.size());
    std::mutex lock;
    std::condition_variable wake;
    size_t finished = 0;

    auto pick = [&]() -> long {  // under the lock: a ready job, -2 when blocked, -1 when none left
        bool anyWaiting = false;
        for (size_t i = 0; i < jobs_.size(); ++i) {
            if (state[i] != kWaiting)
                continue;
            bool ready = true;
            for (size_t d : deps[i]) {
                // A failure passes on to the dependent job, which is counted as failed without
                // being run.
                if (state[d] == kFailed) {
                    state[i] = kFailed;
                    stats.errors.push_back(jobs_[i].name + ": a job it needs failed");
                    ++stats.failed;
                    ++finished;
                    wake.notify_all();
                    ready = false;
                    break;
                }
                if (state[d] != kDone)
                    ready = false;
            }
            if (state[i] != kWaiting)
                continue;  // failed with its dependency just now
            if (ready)
                return long(i);
            anyWaiting = true;
        }
        return anyWaiting ? -2 : -1;
    };

    // Called without the lock held, so jobs really run in parallel; the lock is taken only to
    // update the statistics.
    auto work = [&](size_t i) -> bool {
        const Job& job = jobs_[i];
        JobRecord& rec = result[i];
        rec.key = job.key ? job.key(paths_) : "";
        auto it = old.find(job.name);
        // A job without a key function has an empty key and so never passes this test.
        if (!rec.key.empty() && it != old.end() && it->second.key == rec.key) {
            // The counts must agree as well: if the record lists three outputs and the job now
            // names two of them, both would match, yet the job is redone.
            bool same = it->second.outputs.size() == job.outputs.size();
            for (const auto& o : job.outputs) {
                auto f = it->second.outputs.find(OutputId(o));
                std::uint64_t size;
                std::int64_t mtime;
                if (!same || f == it->second.outputs.end() ||
                    !StatFile(paths_.Abs(o), &size, &mtime) || size != f->second.size ||
                    mtime != f->second.mtime) {
                    same = false;
                    break;
                }
            }
            if (same) {
                // The recorded hashes are taken over without reading the files, and reach the new
                // manifest and the checksum from here.
                rec.outputs = it->second.outputs;
                std::lock_guard<std::mutex> hold(lock);
                ++stats.skipped;
                return true;
            }
        }
        std::string error;
        bool ok = job.run(paths_, &error);
        // Success reported by the job is not enough: an output that cannot be found afterwards
        // turns it into a failure.
        for (const auto& o : job.outputs) {
            if (!ok)
                break;
            FileState st;
            const std::string abs = paths_.Abs(o);
            if (!StatFile(abs, &st.size, &st.mtime)) {
                ok = false;
                error = "did not make " + o.path;
                break;
            }
            st.hash = HashFile(abs);
            rec.outputs[OutputId(o)] = st;
        }
        if (!ok) {
            // Removes all the job's outputs, including those it did make, so no partial set stays
            // behind. Outputs that were not made are no error here.
            for (const auto& o : job.outputs)
                fs::remove(paths_.Abs(o));
            rec.outputs.clear();
        }
        std::lock_guard<std::mutex> hold(lock);
        if (ok) {
            ++stats.ran;
        } else {
            ++stats.failed;
            stats.errors.push_back(job.name + ": " + error);
        }
        return ok;
    };

    // The lock is held while picking and while changing a state, so two workers cannot take the
    // same job; it is released while the job runs.
    auto worker = [&]() {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            long i = pick();
            if (i == -1)
                return;
            if (i == -2) {
                // Waiting gives up the lock and takes it back on waking. The loop then picks
                // afresh, so waking without a ready job does no harm.
                wake.wait(hold);
                continue;
            }
            state[size_t(i)] = kRunning;
            hold.unlock();
            const bool ok = work(size_t(i));
            if (ok) {
                // The hashes are published before the state becomes kDone. A dependent job starts
                // only after seeing kDone, so its key function finds them in the table. The main
                // lock is not held here, so the two locks are never nested.
                std::lock_guard<std::mutex> publish(paths_.recorded->lock);
                for (const auto& [id, st] : result[size_t(i)].outputs)
                    paths_.recorded->byOutput[id] = st.hash;
            }
            hold.lock();
            state[size_t(i)] = ok ? kDone : kFailed;
            ++finished;
            wake.notify_all();
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads_; ++t)
        pool.emplace_back(worker);
    // After the join no worker is left, so the states, results and statistics are read below
    // without the lock.
    for (auto& t : pool)
        t.join();

    // The manifest: only jobs that succeeded, so a failed one is tried again next time.
    std::set<std::string> current;
    // Ordered by output id, so the checksum does not depend on which thread finished first.
    std::map<std::string, std::string> hashes;
    std::ostringstream manifest;
    manifest << kManifestTag << "\n";
    for (size_t i = 0; i < jobs_.size(); ++i) {
        // Noted before the state is tested, so outputs of failed jobs still count as named. Files
        // of a job skipped over a failed dependency therefore stay on disk.
        for (const auto& o : jobs_[i].outputs)
            current.insert(OutputId(o));
        if (state[i] != kDone)
            continue;
        manifest << "job\t" << jobs_[i].name << "\t" << result[i].key << "\n";
        for (const auto& [id, st] : result[i].outputs) {
            manifest << "out\t" << id << "\t" << st.size << "\t" << st.mtime << "\t" << st.hash
                     << "\n";
            hashes[id] = st.hash;
        }
    }
    WriteFileAtomic(manifestPath, manifest.str());
    for (const auto& [name, rec] : oldForStale) {
        for (const auto& [id, st] : rec.outputs) {
            if (!current.count(id)) {
                const std::string abs = AbsOfId(paths_, id);
                if (!abs.empty())
                    fs::remove(abs);
            }
        }
    }

    QCryptographicHash all(QCryptographicHash::Sha256);
    for (const auto& [id, hash] : hashes) {
        // The extra byte is the string's terminating 0, which separates the id from its hash; the
        // line break below ends the entry.
        all.addData(QByteArrayView(id.data(), qsizetype(id.size() + 1)));
        all.addData(QByteArrayView(hash.data(), qsizetype(hash.size())));
        all.addData("\n");
    }
    stats.files = int(hashes.size());
    stats.checksum = all.result().toHex().toStdString();
    return stats;
}

// ---- Helpers ----

std::string HashBytes(const std::string& bytes) {
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), qsizetype(bytes.size())),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// An empty file still has a proper SHA-256, so it differs from an unreadable one.
std::string HashFile(const std::string& path) {
    std::string bytes;
    if (!ReadFile(path, &bytes))
        return "";
    return HashBytes(bytes);
}

// {"ab", "c"} is hashed as "2:ab1:c" and {"a", "bc"} as "1:a2:bc"; plain joining would give "abc"
// for both.
std::string HashParts(const std::vector<std::string>& parts) {
    std::string joined;
    for (const auto& p : parts) {
        joined += std::to_string(p.size());
        joined += ':';
        joined += p;
    }
    return HashBytes(joined);
}

// An empty file is a success with empty bytes, so callers that need content test for that
// themselves. When the file cannot be opened, `*bytes` keeps its old value.
bool ReadFile(const std::string& path, std::string* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    *bytes = ss.str();
    return !in.bad();
}

bool MakeParentFolders(const std::string& path) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    return !ec;
}

bool WriteFileAtomic(const std::string& path, const std::string& bytes) {
    if (!MakeParentFolders(path))
        return false;
    // The temporary file lies beside the target, so the rename stays in one file system and
    // replaces the target in one step. Process and thread in the name keep parallel writers apart.
    const std::string tmp =
        path + ".tmp" + std::to_string(::getpid()) + "-" +
        std::to_string(std::hash<std::thread::id>()(std::this_thread::get_id()));
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(bytes.data(), std::streamsize(bytes.size()));
        // Flushing brings out write errors such as a full disk while the old target is still in
        // place. The block then closes the stream before the rename.
        if (!out.flush())
            return false;
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec) {
        fs::remove(tmp);
        return false;
    }
    return true;
}

}  // namespace content
