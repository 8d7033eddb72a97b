/*
 * Stores and finds name/value pairs through 32-bit offsets that count from the start of the text
 * area, not of the block. Appending writes at the end; when slots or text run out, Room moves both
 * areas to a larger block and hands back the old one, which stays readable until the caller lets
 * it go. Replace rebuilds the record in a fresh block. Views from Name and Value point into the
 * block, so they end when it grows, is rebuilt or is cleared.
 */
#include "common/FieldBlock.h"

#include "platform/SecureWipe.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

// A block that has been replaced: freed, wiped first if its owner wipes, when
// the caller has finished reading texts that may lie in it.
struct FieldBlock::Retired {
    Retired() = default;
    Retired(std::unique_ptr<char[]> b, size_t n, bool w) : block(std::move(b)), used(n), wipe(w) {}
    Retired(Retired&&) = default;
    Retired& operator=(Retired&&) = delete;
    ~Retired()
    {
        if (wipe)
            platform::SecureWipe(block.get(), used);
    }
    std::unique_ptr<char[]> block;
    size_t used = 0;
    bool wipe = false;
};

namespace {

// Half the uint32_t range, so that offsets fit and doubling textCapacity_ in Room cannot wrap.
constexpr size_t kMaxText = std::numeric_limits<uint32_t>::max() / 2;

uint32_t Checked(size_t n)
{
    if (n > kMaxText)
        throw std::length_error("record texts too long");
    return static_cast<uint32_t>(n);
}

} // namespace

FieldBlock::FieldBlock(const FieldBlock& other) : wipe_(other.wipe_) { CopyFromBlock(other); }

FieldBlock& FieldBlock::operator=(const FieldBlock& other)
{
    if (&other != this) {
        // Cleared under the old wipe choice; if the copy's allocation then throws, this block
        // stays empty.
        Clear();
        wipe_ = wipe_ || other.wipe_; // texts that may be secret stay wiped
        CopyFromBlock(other);
    }
    return *this;
}

// The source's counters go to 0 along with its block, so that it reads as an empty record instead
// of indexing a null block.
FieldBlock::FieldBlock(FieldBlock&& other) noexcept
    : block_(std::move(other.block_)), count_(std::exchange(other.count_, 0u)),
      slotCapacity_(std::exchange(other.slotCapacity_, 0u)), textUsed_(std::exchange(other.textUsed_, 0u)),
      textCapacity_(std::exchange(other.textCapacity_, 0u)), wipe_(other.wipe_)
{
}

FieldBlock& FieldBlock::operator=(FieldBlock&& other) noexcept
{
    if (&other != this) {
        Clear();
        wipe_ = wipe_ || other.wipe_;
        block_ = std::move(other.block_);
        count_ = std::exchange(other.count_, 0u);
        slotCapacity_ = std::exchange(other.slotCapacity_, 0u);
        textUsed_ = std::exchange(other.textUsed_, 0u);
        textCapacity_ = std::exchange(other.textCapacity_, 0u);
    }
    return *this;
}

// Expects this block to be empty. The copy gets no spare room, so the next append to it grows.
void FieldBlock::CopyFromBlock(const FieldBlock& other)
{
    if (other.count_ == 0)
        return;
    block_ = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(other.count_) * kSlotSize + other.textUsed_);
    // Must be set before Text() is used below, since the text area begins after slotCapacity_
    // slots.
    slotCapacity_ = other.count_;
    textCapacity_ = other.textUsed_;
    std::memcpy(block_.get(), other.block_.get(), static_cast<size_t>(other.count_) * kSlotSize);
    std::memcpy(Text(), other.Text(), other.textUsed_);
    count_ = other.count_;
    textUsed_ = other.textUsed_;
}

uint32_t FieldBlock::NameAt(unsigned i) const
{
    uint32_t v;
    std::memcpy(&v, block_.get() + static_cast<size_t>(i) * kSlotSize, sizeof v);
    return v;
}

uint32_t FieldBlock::ValueAt(unsigned i) const
{
    uint32_t v;
    std::memcpy(&v, block_.get() + static_cast<size_t>(i) * kSlotSize + sizeof v, sizeof v);
    return v;
}

// Pairs lie without gaps, so a pair ends where the next name starts, and the last one ends at
// textUsed_.
uint32_t FieldBlock::EndAt(unsigned i) const { return i + 1 < count_ ? NameAt(i + 1) : textUsed_; }

// Needs i < Count(). For a first pair "ab" = "xyz" the offsets are 0 and 3 and the end is 7: the
// name has 3 - 0 - 1 = 2 bytes, the value 7 - 3 - 1 = 3.
std::string_view FieldBlock::Name(unsigned i) const
{
    const uint32_t at = NameAt(i);
    return {Text() + at, ValueAt(i) - at - 1};
}

std::string_view FieldBlock::Value(unsigned i) const
{
    const uint32_t at = ValueAt(i);
    return {Text() + at, EndAt(i) - at - 1};
}

int FieldBlock::Find(std::string_view name) const
{
    const char* text = Text();
    for (unsigned i = 0; i < count_; ++i) {
        const uint32_t at = NameAt(i);
        // Requiring n >= name.size() below keeps the comparison inside the stored name; at equal
        // length the byte tested last is its terminator.
        const size_t n = ValueAt(i) - at - 1;
        // A stored name with a zero byte inside ends there, as a C string.
        if (n >= name.size() && std::memcmp(text + at, name.data(), name.size()) == 0 && text[at + name.size()] == 0)
            return static_cast<int>(i);
    }
    return -1;
}

void FieldBlock::Clear()
{
    // The index counts at full capacity, because the text starts after the unused slots too.
    if (block_ && wipe_)
        platform::SecureWipe(block_.get(), static_cast<size_t>(slotCapacity_) * kSlotSize + textUsed_);
    block_.reset();
    count_ = slotCapacity_ = textUsed_ = textCapacity_ = 0;
}

void FieldBlock::Reserve(unsigned pairs, size_t textBytes)
{
    Clear();
    if (pairs == 0)
        return;
    block_ = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(pairs) * kSlotSize + Checked(textBytes));
    slotCapacity_ = pairs;
    textCapacity_ = static_cast<uint32_t>(textBytes);
}

// Enlarges only the area that is short, at least doubling it. An empty block asked for 1 pair and
// 10 bytes gets 8 slots and 128 text bytes, 8 * 8 + 128 = 192 in all.
FieldBlock::Retired FieldBlock::Room(unsigned pairs, size_t bytes)
{
    const size_t needText = static_cast<size_t>(textUsed_) + bytes;
    const size_t needSlots = static_cast<size_t>(count_) + pairs;
    if (needSlots <= slotCapacity_ && needText <= textCapacity_)
        return {};
    const size_t slots = needSlots <= slotCapacity_ ? slotCapacity_ : std::max<size_t>({needSlots, 2u * slotCapacity_, 8u});
    const size_t text = needText <= textCapacity_ ? textCapacity_ : std::max<size_t>({needText, 2u * textCapacity_, 128u});
    if (slots > kMaxText)
        throw std::length_error("too many record fields");
    // The checks and the allocation come before any member changes, so an exception leaves the
    // block as it was.
    auto grown = std::make_unique_for_overwrite<char[]>(slots * kSlotSize + Checked(text));
    if (count_ > 0) {
        std::memcpy(grown.get(), block_.get(), static_cast<size_t>(count_) * kSlotSize);
        std::memcpy(grown.get() + slots * kSlotSize, Text(), textUsed_);
    }
    // The old block's size needs the old slotCapacity_, so this precedes the updates below.
    Retired old(std::exchange(block_, std::move(grown)), static_cast<size_t>(slotCapacity_) * kSlotSize + textUsed_,
                wipe_);
    slotCapacity_ = static_cast<uint32_t>(slots);
    textCapacity_ = static_cast<uint32_t>(text);
    return old;
}

void FieldBlock::AppendGrowing(std::string_view name, std::string_view value)
{
    // The texts may be ours: the old block lives until they are copied.
    const Retired old = Room(1, name.size() + value.size() + 2);
    char* at = PutName(name);
    CopyText(at, value.data(), value.size());
    EndValue(value.size());
}

char* FieldBlock::BeginValueGrowing(std::string_view name, size_t maxLength)
{
    // Keeps the old block until PutName has copied the name, which may lie in it. The 2 covers
    // both zero bytes.
    const Retired old = Room(1, name.size() + maxLength + 2);
    return PutName(name);
}

void FieldBlock::Replace(unsigned i, const std::string_view* name, const std::string_view* value)
{
    if (i >= count_)
        return;
    // Rebuilt whole, so that pairs stay in order without gaps; the texts may
    // be ours, so the old block is read until the end.
    FieldBlock fresh;
    // A new block wipes and move assignment keeps either side's wipe, so without this a block set
    // not to wipe would start wiping.
    fresh.wipe_ = wipe_;
    const std::string_view newName = name ? *name : Name(i);
    const std::string_view newValue = value ? *value : Value(i);
    // With "a" = "1" and "b" = "2" the text takes 8 bytes; giving the first pair the value "xyz"
    // needs 8 - 4 + 1 + 3 + 2 = 10.
    fresh.Reserve(count_, static_cast<size_t>(textUsed_) - (EndAt(i) - NameAt(i)) + newName.size() + newValue.size() + 2);
    for (unsigned k = 0; k < count_; ++k) {
        if (k == i)
            fresh.Append(newName, newValue);
        else
            fresh.Append(Name(k), Value(k));
    }
    *this = std::move(fresh);
}
