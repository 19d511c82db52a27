// The table engine on arbitrary bytes: the first two bytes give the length of
// the table file part (little-endian), the rest is its memo file. They are
// read in memory, then as files on disk through the streaming reader and
// appended by a save behind the records of a table of ours; then the rest is
// the record of a stopped save and the sweep settles the folder. Every field
// of every record is read; the only failure allowed is a TableError, and the
// sweep never touches a file that is not a save's.
#include "engine/table.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

using namespace qv::engine;

namespace {

void readAll(const Record& r)
{
    const Structure& s = r.table().structure();
    (void)r.deleted();
    for (int f = 0; f < static_cast<int>(s.size()); ++f) {
        try {
            (void)r.display(f);
            (void)r.text(f);
            switch (s[static_cast<std::size_t>(f)].type) {
            case FieldType::Numeric: case FieldType::Float: case FieldType::Integer:
            case FieldType::Currency: case FieldType::Double:
                (void)r.num(f).toString();
                break;
            case FieldType::Memo: (void)r.memo(f); break;
            case FieldType::Logical: (void)r.logical(f); break;
            default: (void)r.trimmed(f); break;
            }
        } catch (const TableError&) {
            // a bad cell: the next one is read all the same
        }
    }
}

const fs::path& folder()
{
    static const fs::path* dir = [] {
        const fs::path shm("/dev/shm");
        std::string tmpl = ((fs::is_directory(shm) ? shm : fs::temp_directory_path()) / "fuzz-table-XXXXXX").string();
        if (!::mkdtemp(tmpl.data()))
            std::abort();
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(folder(), ec);
        });
        return new fs::path(tmpl);  // kept to the end, for the clean-up above
    }();
    return *dir;
}

void put(const fs::path& p, std::string_view bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string got(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The files on disk: the stream, the appending save, the sweep.
void onDisk(std::string_view dbf, std::string_view memo)
{
    const fs::path& dir = folder();
    for (const auto& e : fs::directory_iterator(dir))
        fs::remove_all(e.path());
    put(dir / "in.dbf", dbf);
    put(dir / "in.fpt", memo);
    put(dir / "in.dbt", memo);
    try {
        TableStream from = TableStream::open(dir / "in", 256);
        from.scan([](const Record& r, std::size_t) { readAll(r); });
        Table into = Table::create(dir / "into", {C("xxdm", 5), N("x1", 8, 2), M("note"), L("ok"), D("rq")});
        into.appendBlank().setMemo("note", "ours");
        into.save();
        saveAppending(std::move(into), from, {Span{0, from.size()}, Span{from.size() / 2, from.size()}},
                      [](const Record& r, std::size_t i, std::size_t) { return i % 3 != 1 || r.deleted(); });
        Table result = Table::open(dir / "into");
        for (std::size_t i = 0; i < result.size(); ++i)
            readAll(result.record(i));
    } catch (const TableError&) {
    }

    // the rest as a stopped save's record of table "in", beside a user's file
    const std::string mine = "用户的文件";
    put(dir / ".keep.dbf.backup", mine);
    put(dir / ".in.save.Ab12Cd", memo);
    put(dir / ".in.switch", memo);
    put(dir / ".in.fpt.Ab12Cd", dbf);
    try {
        (void)sweepFolder(dir);
    } catch (const TableError&) {
    }
    if (got(dir / ".keep.dbf.backup") != mine || got(dir / "in.dbf") != dbf)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t split = std::min<std::size_t>(size - 2, data[0] | std::size_t(data[1]) << 8);
    const std::string_view all(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::string_view dbf = split ? all.substr(0, split) : all;
    const std::string_view memo = split ? all.substr(split) : std::string_view();
    try {
        Table t = Table::openBytes("fuzz.dbf", dbf, memo);
        for (std::size_t i = 0; i < t.size(); ++i)
            readAll(t.record(i));
        Index byFirst(t, [](const Record& r) { return r.text(0); });
        (void)byFirst.seekPrefix("1");
    } catch (const TableError&) {
    }
    onDisk(dbf, memo);
    return 0;
}
