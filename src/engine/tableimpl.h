// Inside of Table, shared by the engine's sources.
#pragma once

#include "engine/pagepool.h"
#include "engine/table.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <unordered_map>

namespace qv::engine {

// A growable byte buffer that does not clear what it allocates. Large buffers
// (whole tables) take their memory from the page pool and give it back.
class RawBuffer {
public:
    RawBuffer() = default;
    RawBuffer(const RawBuffer& o) { assign(o.p_, o.size_); }
    RawBuffer& operator=(const RawBuffer& o)
    {
        if (this != &o)
            assign(o.p_, o.size_);
        return *this;
    }
    RawBuffer(RawBuffer&& o) noexcept : p_(o.p_), size_(o.size_), cap_(o.cap_), mapped_(o.mapped_)
    {
        o.p_ = nullptr;
        o.size_ = o.cap_ = 0;
        o.mapped_ = false;
    }
    RawBuffer& operator=(RawBuffer&& o) noexcept
    {
        std::swap(p_, o.p_);
        std::swap(size_, o.size_);
        std::swap(cap_, o.cap_);
        std::swap(mapped_, o.mapped_);
        return *this;
    }
    ~RawBuffer() { release(); }

    char* data() { return p_; }
    const char* data() const { return p_; }
    std::size_t size() const { return size_; }
    void reserve(std::size_t n);
    void resize(std::size_t n)
    {
        if (n > cap_)
            reserve(std::max(n, cap_ + cap_ / 2));
        size_ = n;
    }
    void assign(const char* src, std::size_t n)
    {
        resize(n);
        if (n)
            std::memcpy(p_, src, n);
    }

private:
    void release();

    char* p_ = nullptr;
    std::size_t size_ = 0;
    std::size_t cap_ = 0;
    bool mapped_ = false;
};

// A field as stored, hidden ones included.
struct StoredField {
    Field field;
    int offset = 0;  // within the record, deleted flag at 0
    unsigned char flags = 0;
};

struct Table::Impl {
    fs::path path;      // the table file (for an in-memory table: its name)
    fs::path memoPath;  // the memo file read, when any
    std::string tableName;
    bool inMemory = false;

    std::vector<StoredField> stored;   // every field in file order
    Structure fields;                  // the visible ones
    std::vector<int> offsets;          // of the visible ones
    std::unordered_map<std::string, int> byName;
    int recLen = 1;
    std::string blank;  // a blank record

    RawBuffer recs;
    std::size_t count = 0;

    // Memo texts (GBK) live in the memo file image read at open, or, once set in
    // memory, in `extras`; a pointer at or beyond `extraBase` names an extra.
    bool hasMemo = false;
    bool dbtMemo = false;
    std::string memoData;
    std::uint32_t memoBlock = 64;
    std::uint32_t extraBase = 1;
    std::vector<std::string> extras;

    int fd = -1;
    OpenMode mode = OpenMode::Shared;
    bool modified = false;

    // A window of a TableStream: memo texts are read from memoFd when asked.
    bool streamed = false;
    int memoFd = -1;
    std::uint64_t memoSize = 0;
    // A pack dropped records with memo texts: the next save rebuilds the
    // memo file, so that the dropped texts do not stay in it.
    bool memoStale = false;

    // Records a save writes behind the table's own (saveAppending).
    struct Tail {
        virtual ~Tail() = default;
        virtual void record(const char* bytes) = 0;
        virtual void recordBlock(const char* bytes, std::size_t n) = 0;  // n records at once
        virtual std::uint32_t memo(const std::string& gbk) = 0;  // the new text's block
    };
    std::function<void(Tail&)> tail;

    bool buffering = false;
    std::size_t committedCount = 0;
    std::map<std::size_t, std::string> originals;

    ~Impl();

    char* rec(std::size_t i) { return recs.data() + i * static_cast<std::size_t>(recLen); }
    const char* rec(std::size_t i) const { return recs.data() + i * static_cast<std::size_t>(recLen); }
    void checkRecord(std::size_t i) const
    {
        if (i >= count) [[unlikely]]
            noRecord(i);
    }
    void checkField(int f) const
    {
        if (f < 0 || f >= static_cast<int>(fields.size())) [[unlikely]]
            noField(f);
    }
    [[noreturn]] void noRecord(std::size_t i) const;
    [[noreturn]] void noField(int f) const;
    // Remembers a record's committed bytes before its first buffered change.
    void touch(std::size_t i);
    int fieldOf(std::string_view name) const;  // throws

    std::string memoText(std::size_t i, int field) const;  // GBK
    void setMemoText(std::size_t i, int field, std::string gbk);

    void buildLayout(std::vector<StoredField> all);
    // The atomic save. `fresh`: a new table replacing whatever table file and
    // memo files had its name.
    void writeFiles(bool fresh = false);  // an allocation failure as TableError naming the file
    void writeFilesOf(bool fresh);
};

struct TableAccess {
    static Table::Impl& impl(Table& t) { return *t.d_; }
    static const Table::Impl& impl(const Table& t) { return *t.d_; }
    static Table make(std::unique_ptr<Table::Impl> d) { return Table(std::move(d)); }
};

// A new table held in memory, written by writeNew().
std::unique_ptr<Table::Impl> newTableImpl(const fs::path& path, const Structure& fields, OpenMode mode);
// Writes a table built in memory over any existing file of that name (any
// case), atomically, and returns it opened.
Table writeNew(Table t);

// Copies field values between tables of different layouts, field by field by
// name. A field of the same layout goes byte for byte, but for NUL bytes,
// which some writers leave where we write blanks (see nulsIn): as padding
// they are stored as blanks, a number before them as we write it, and a memo
// text loses them; misplaced ones make no value (TableError naming the
// table, the record and the field).
class RowCopier {
public:
    RowCopier(const Table& to, const Table& from);
    void copy(Record& to, const Record& from) const;

private:
    struct Step {
        int to;
        int from;
        bool raw;
        bool nuls;  // raw, of a type with the rule of NULs
    };
    std::vector<Step> steps_;
};

}  // namespace qv::engine
