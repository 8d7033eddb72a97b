#pragma once
// The name/value texts of one record in a single owned block: an index of
// pair offsets at the front, then the pairs in order, each text followed by a
// zero byte. One allocation per record and no per-text header keep a large
// decoded answer (tens of thousands of pairs) small and quick to build and to
// free.
//
// Whether bytes are wiped before they are freed or replaced is the owner's
// choice (SetWipe); a new block wipes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

class FieldBlock {
public:
    FieldBlock() = default;
    ~FieldBlock() { Clear(); }
    FieldBlock(const FieldBlock& other);
    FieldBlock& operator=(const FieldBlock& other);
    FieldBlock(FieldBlock&& other) noexcept;
    FieldBlock& operator=(FieldBlock&& other) noexcept;

    void SetWipe(bool wipe) { wipe_ = wipe; }
    bool Wipes() const { return wipe_; }

    unsigned Count() const { return count_; }
    // Views of the stored texts; each is followed by a zero byte.
    std::string_view Name(unsigned i) const;
    std::string_view Value(unsigned i) const;
    // The first pair whose name, read as a C string, equals name; -1 if none.
    int Find(std::string_view name) const;

    // Frees everything (wiped first when the block wipes).
    void Clear();
    // Clear, then room for `pairs` pairs with `textBytes` bytes of text in
    // all; both are hints, the block grows past them.
    void Reserve(unsigned pairs, size_t textBytes);
    // The texts may lie inside this block.
    void Append(std::string_view name, std::string_view value)
    {
        if (!Fits(name.size() + value.size() + 2)) {
            AppendGrowing(name, value);
            return;
        }
        char* at = PutName(name);
        CopyText(at, value.data(), value.size());
        EndValue(value.size());
    }
    // For values written in place: appends the name and returns room for a
    // value of up to maxLength bytes; EndValue(length) completes the pair.
    // Nothing else may touch the block in between.
    char* BeginValue(std::string_view name, size_t maxLength)
    {
        if (!Fits(name.size() + maxLength + 2))
            return BeginValueGrowing(name, maxLength);
        return PutName(name);
    }
    void EndValue(size_t length)
    {
        char* text = Text();
        text[pendingValue_ + length] = 0;
        ++count_;
        textUsed_ = pendingValue_ + static_cast<uint32_t>(length) + 1;
    }
    // Pair i with its name and/or value replaced (a null pointer keeps that
    // text); the texts may lie inside this block. Nothing when i >= Count().
    void Replace(unsigned i, const std::string_view* name, const std::string_view* value);

private:
    static constexpr size_t kSlotSize = 2 * sizeof(uint32_t); // name and value offsets

    // Most keys and values are a few bytes long: copied inline, without a
    // library call per text.
    static void CopyText(char* to, const char* from, size_t n)
    {
        if (n >= 8 && n <= 16)
            CopyEnds<uint64_t>(to, from, n);
        else if (n >= 4 && n < 8)
            CopyEnds<uint32_t>(to, from, n);
        else if (n < 4)
            for (size_t i = 0; i < n; ++i)
                to[i] = from[i];
        else
            std::memcpy(to, from, n);
    }
    // n bytes, sizeof(Word) <= n <= 2 * sizeof(Word), as two overlapping
    // words: reads and writes only [0, n).
    template <typename Word>
    static void CopyEnds(char* to, const char* from, size_t n)
    {
        Word head;
        Word tail;
        std::memcpy(&head, from, sizeof head);
        std::memcpy(&tail, from + n - sizeof tail, sizeof tail);
        std::memcpy(to, &head, sizeof head);
        std::memcpy(to + n - sizeof tail, &tail, sizeof tail);
    }
    // Room for one more pair of `bytes` text bytes without growing.
    bool Fits(size_t bytes) const { return count_ < slotCapacity_ && bytes <= textCapacity_ - textUsed_; }
    // Writes pair count_'s slot and name; returns where its value goes.
    char* PutName(std::string_view name)
    {
        char* text = Text();
        const uint32_t at = textUsed_;
        CopyText(text + at, name.data(), name.size());
        text[at + name.size()] = 0;
        pendingValue_ = at + static_cast<uint32_t>(name.size()) + 1;
        char* slot = block_.get() + static_cast<size_t>(count_) * kSlotSize;
        std::memcpy(slot, &at, sizeof at);
        std::memcpy(slot + sizeof at, &pendingValue_, sizeof pendingValue_);
        return text + pendingValue_;
    }
    void AppendGrowing(std::string_view name, std::string_view value);
    char* BeginValueGrowing(std::string_view name, size_t maxLength);

    uint32_t NameAt(unsigned i) const;
    uint32_t ValueAt(unsigned i) const;
    uint32_t EndAt(unsigned i) const; // one past pair i's value terminator
    char* Text() const { return block_.get() + static_cast<size_t>(slotCapacity_) * kSlotSize; }
    // Makes room for `pairs` more pairs and `bytes` more text; returns the
    // replaced block, which the caller lets go (wiped) once it has read from it.
    struct Retired;
    Retired Room(unsigned pairs, size_t bytes);
    void CopyFromBlock(const FieldBlock& other);

    std::unique_ptr<char[]> block_;
    uint32_t count_ = 0;
    uint32_t slotCapacity_ = 0;
    uint32_t textUsed_ = 0;
    uint32_t textCapacity_ = 0;
    uint32_t pendingValue_ = 0; // between BeginValue and EndValue
    bool wipe_ = true;
};
