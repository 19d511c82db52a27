// A national run beside its floor, in the same benchmark. The floor is the
// least work of the run's inputs and outputs: each table the run reads read
// once and the cells it decodes decoded once, each file it writes written
// once from bytes at hand. Both are learned from a first run, by watching
// the folders of the install root: the table files it opens are its inputs,
// those it puts in place its outputs. The benchmarks skip the syncs of saves
// (syncs.cpp), so that run and floor alike are timed without the disk's; on
// a disk the file system's own work still weighs on both (ext4 writes back
// a file renamed over another and searches long for a new file's inode), so
// that ratios that do not move with it want the data sets in memory:
// TMPDIR=/dev/shm.
#pragma once

#include "national.h"

#include "engine/paths.h"
#include "engine/table.h"
#include "engine/text.h"
#include "model/msglog.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv::bench {

namespace fs = std::filesystem;

// The table files a call opens and the files it puts in place (renamed or
// written under their names), each once, in the order first met.
struct Traffic {
    std::vector<fs::path> opened;  // .dbf
    std::vector<fs::path> placed;  // any file but a hidden one (a save's temporary)
};

// Watches every folder of the install root while `call` runs.
inline Traffic traffic(const std::function<void()>& call)
{
    struct Watch {
        int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ~Watch()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } w;
    if (w.fd < 0)
        throw std::runtime_error("无法监视安装目录 " + engine::root().string());
    std::map<int, fs::path> folders;
    const auto watch = [&](const fs::path& dir) {
        const int wd = ::inotify_add_watch(w.fd, dir.c_str(), IN_OPEN | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ONLYDIR);
        if (wd < 0)
            throw std::runtime_error("无法监视文件夹 " + dir.string());
        folders[wd] = dir;
    };
    watch(engine::root());
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(engine::root()))
        if (e.is_directory())
            watch(e.path());
    call();
    Traffic out;
    std::set<fs::path> opened, placed;
    alignas(inotify_event) char buffer[1 << 16];
    for (ssize_t n; (n = ::read(w.fd, buffer, sizeof buffer)) > 0;) {
        for (const char* p = buffer; p < buffer + n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(p);
            p += sizeof(inotify_event) + e->len;
            if (e->mask & IN_Q_OVERFLOW)
                throw std::runtime_error("监视安装目录时事件过多");
            if (e->len == 0 || e->name[0] == '.')
                continue;
            const fs::path file = folders.at(e->wd) / e->name;
            if (e->mask & IN_OPEN) {
                if (engine::asciiLower(file.extension().string()) == ".dbf" && opened.insert(file).second)
                    out.opened.push_back(file);
            } else if (placed.insert(file).second) {
                out.placed.push_back(file);
            }
        }
    }
    return out;
}

// What a run decodes of a table it reads: these numeric fields, of the
// records `rows` admits (every record when empty).
struct Decoded {
    std::vector<int> fields;
    engine::Condition rows;
};
using Decodes = std::function<Decoded(const engine::Table&)>;

// Every numeric cell.
inline Decoded everyNumber(const engine::Table& t)
{
    Decoded d;
    for (int k = 0; k < static_cast<int>(t.structure().size()); ++k)
        if (t.structure()[static_cast<std::size_t>(k)].type == engine::FieldType::Numeric)
            d.fields.push_back(k);
    return d;
}

// No cell: a table read for its codes and texts.
inline Decoded noCells(const engine::Table&) { return {}; }

// The numeric fields of `t` named in `names`.
inline Decoded namedNumbers(const engine::Table& t, const std::set<std::string>& names)
{
    Decoded d = everyNumber(t);
    std::erase_if(d.fields, [&](int k) { return !names.count(t.structure()[static_cast<std::size_t>(k)].name); });
    return d;
}

// Decodes the cells of `fields` once, in the records `rows` admits (every
// record when empty).
inline void decodeNumbers(engine::Table& t, const std::vector<int>& fields, const engine::Condition& rows = {})
{
    for (std::size_t i = 0, n = t.size(); i < n; ++i) {
        const engine::Record r = t.record(i);
        if (rows && !rows(r))
            continue;
        for (int k : fields)
            benchmark::DoNotOptimize(r.num(k));
    }
}

class Floor {
public:
    // Runs `run` once to learn its floor. The tables it puts in place are
    // its outputs, held as it leaves them; the others it opens its inputs,
    // decoded as `decodes` says. `readsOutputs`: the outputs are inputs too.
    explicit Floor(const std::function<void()>& run, const Decodes& decodes = everyNumber, bool readsOutputs = false)
    {
        const Traffic seen = traffic(run);
        std::set<fs::path> outputs;
        for (const fs::path& p : seen.placed) {
            if (!fs::exists(p))
                continue;  // removed again by the run
            files_.push_back({p, bytesOf(p)});
            if (engine::asciiLower(p.extension().string()) == ".dbf")
                outputs.insert(p);
        }
        for (const fs::path& p : seen.opened) {
            if (outputs.count(p) && !readsOutputs)
                continue;
            const engine::Table t = engine::Table::open(p);
            inputs_.push_back({p, decodes(t)});
        }
        tables_ = outputs.size();
    }

    // Each input read once and its cells decoded, then each output file
    // written once.
    void operator()() const
    {
        for (const Input& in : inputs_) {
            engine::Table t = engine::Table::open(in.path);
            decodeNumbers(t, in.decoded.fields, in.decoded.rows);
        }
        for (const File& f : files_)
            writeFile(f.path, f.bytes);
    }

    std::size_t inputs() const { return inputs_.size(); }
    std::size_t outputs() const { return tables_; }

private:
    static std::string bytesOf(const fs::path& p)
    {
        std::string bytes(fs::file_size(p), '\0');
        const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
        std::size_t done = 0;
        for (ssize_t n = 0; fd >= 0 && done < bytes.size(); done += static_cast<std::size_t>(n))
            if ((n = ::read(fd, bytes.data() + done, bytes.size() - done)) <= 0)
                break;
        if (fd >= 0)
            ::close(fd);
        if (done != bytes.size())
            throw std::runtime_error("无法读取文件 " + p.string());
        return bytes;
    }
    // Written over the file in place: no file made or removed.
    static void writeFile(const fs::path& p, const std::string& bytes)
    {
        const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        std::size_t done = 0;
        for (ssize_t n = 0; fd >= 0 && done < bytes.size(); done += static_cast<std::size_t>(n))
            if ((n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done))) <= 0)
                break;
        struct stat st {};
        bool sized = fd >= 0 && ::fstat(fd, &st) == 0;
        if (sized && st.st_size != static_cast<off_t>(bytes.size()))
            sized = ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
        if (fd >= 0)
            ::close(fd);
        if (done != bytes.size() || !sized)
            throw std::runtime_error("无法写入文件 " + p.string());
    }

    struct Input {
        fs::path path;
        Decoded decoded;
    };
    struct File {
        fs::path path;
        std::string bytes;
    };
    std::vector<Input> inputs_;
    std::vector<File> files_;
    std::size_t tables_ = 0;
};

// The time of a run and of its floor over the iterations of a benchmark.
class Sides {
public:
    // Each times `f` and returns its seconds.
    template <typename F>
    double floor(const F& f)
    {
        return add(floor_, f);
    }
    template <typename F>
    double run(const F& f)
    {
        return add(run_, f);
    }
    // The counters: the floor's milliseconds per iteration, the ratio, the
    // floor's inputs and output tables; the label: whether the data are in
    // memory (tmpfs) or on a disk, where making, replacing and removing files
    // costs both sides time that moves with the disk and the file system.
    void count(benchmark::State& state, const Floor& floor) const
    {
        state.counters["inputs"] = static_cast<double>(floor.inputs());
        state.counters["outputs"] = static_cast<double>(floor.outputs());
        struct statfs info {};
        state.SetLabel(::statfs(engine::root().c_str(), &info) == 0 && info.f_type == TMPFS_MAGIC ? "tmpfs" : "disk");
        state.counters["floor_ms"] = 1000 * floor_ / static_cast<double>(state.iterations());
        state.counters["ratio"] = floor_ > 0 ? run_ / floor_ : 0;
    }

private:
    template <typename F>
    static double add(double& to, const F& f)
    {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        to += s;
        return s;
    }
    double floor_ = 0, run_ = 0;
};

// Learns the floor of `run`, then in each iteration runs the floor (not
// counted in the benchmark's time) and the run.
inline void besideFloor(benchmark::State& state, const std::function<void()>& run,
                        const Decodes& decodes = everyNumber)
{
    const Floor floor(run, decodes);
    Sides sides;
    for (auto _ : state) {
        state.PauseTiming();
        sides.floor(floor);
        state.ResumeTiming();
        sides.run(run);
    }
    sides.count(state, floor);
    state.counters["lines"] = static_cast<double>(model::MessageLog().findings());
}

}  // namespace qv::bench
