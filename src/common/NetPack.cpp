/*
 * Holds a packet's body in one owned buffer and, for the field form, a list of name/value pairs
 * beside it. The body always has a zero byte after it, and offset_ and length_ say where it lies,
 * so the copy, move and set paths must keep these in step with the buffer. The typed getters and
 * the two free text functions go through Find and differ in how they treat the text found.
 */
#include "common/NetPack.h"

#include "platform/NumberText.h"
#include "platform/SecureWipe.h"

#include <cstring>
#include <utility>
#include <vector>

NET_PACK::~NET_PACK() { FreeBuffer(); }

void NET_PACK::FreeBuffer()
{
    // The whole capacity is wiped, not just the body, because PrepareBuffer resets the length
    // without wiping and older bytes may lie anywhere. The length and offset are left alone here,
    // so callers set them.
    platform::SecureWipe(data_.get(), capacity_);
    data_.reset();
    capacity_ = 0;
}

NET_PACK* NET_PACK::Clone() const
{
    auto* copy = new NET_PACK();
    copy->CopyFrom(*this);
    return copy;
}

void NET_PACK::CopyFrom(const NET_PACK& source) { CopyHeaderAndBody(source); }

void NET_PACK::CopyHeader(const NET_PACK& source)
{
    objectId = source.objectId;
    serviceKind = source.serviceKind;
    command = source.command;
    flag = source.flag;
}

void NET_PACK::CopyHeaderAndBody(const NET_PACK& source)
{
    if (&source == this)
        return;
    CopyHeader(source);
    SetData(source.Data(), source.data_ ? source.length_ : 0);
}

void NET_PACK::TakeHeaderAndBody(NET_PACK& source)
{
    if (&source == this)
        return;
    CopyHeader(source);
    FreeBuffer();
    data_ = std::move(source.data_);
    // The source's sizes go to 0 together with its buffer. A capacity left behind would make a
    // later SetData on the source write through a null pointer.
    capacity_ = std::exchange(source.capacity_, 0u);
    length_ = std::exchange(source.length_, 0u);
    offset_ = std::exchange(source.offset_, 0u);
}

void NET_PACK::SetData(const void* bytes, unsigned len)
{
    if (len == 0 || bytes == nullptr) {
        length_ = 0;
        return;
    }
    // The source may lie inside our own buffer: take a copy before anything
    // is wiped or freed.
    const unsigned char* own = data_.get();
    const auto* src = static_cast<const unsigned char*>(bytes);
    if (own && src >= own && src < own + capacity_) {
        std::vector<unsigned char> copy(src, src + len);
        // The copy lies outside the own buffer, so this inner call skips the overlap branch and
        // the recursion ends after one step.
        SetData(copy.data(), len);
        platform::SecureWipe(copy.data(), copy.size());
        return;
    }
    // Equal is already too small, as the zero byte needs a place. A buffer made for 10 bytes has
    // capacity 11: a body of 10 fits, one of 11 gets a new buffer of 12.
    if (len >= capacity_)
        ReplaceBuffer(len);
    else
        platform::SecureWipe(data_.get() + offset_, length_);
    // Reset only now, since the wipe above needs the old offset to find the old body.
    offset_ = 0;
    length_ = len;
    std::memmove(data_.get(), bytes, len);
    data_[len] = 0;
}

void NET_PACK::ReplaceBuffer(unsigned n)
{
    FreeBuffer();
    data_ = std::make_unique<unsigned char[]>(static_cast<size_t>(n) + 1);
    capacity_ = n + 1;
}

unsigned NET_PACK::GetData(void* out, unsigned* len) const
{
    if (len == nullptr)
        return 0;
    // With *len = 100 and a body of 40 bytes, 40 are copied and reported. A null out reports 0,
    // not the size needed.
    const unsigned n = (*len < length_) ? *len : length_;
    if (n > 0 && out != nullptr)
        std::memcpy(out, Data(), n);
    *len = (out != nullptr) ? n : 0;
    return *len;
}

NET_PACK_PARSE::~NET_PACK_PARSE() = default;

NET_PACK* NET_PACK_PARSE::Clone() const
{
    auto* copy = new NET_PACK_PARSE();
    // Must come before CopyFrom: SetPublic can turn wiping off only while the record has no pairs.
    copy->SetPublic(IsPublic());
    copy->CopyFrom(*this);
    return copy;
}

void NET_PACK_PARSE::CopyFrom(const NET_PACK& source)
{
    if (&source == this)
        return;
    CopyHeaderAndBody(source);
    // A plain NET_PACK fails this cast, and the pairs already held here then stay as they are.
    if (const auto* parse = dynamic_cast<const NET_PACK_PARSE*>(&source))
        fields_ = parse->fields_; // stays wiping if either side wipes
}

void NET_PACK_PARSE::TakeFrom(NET_PACK_PARSE& source)
{
    if (&source == this)
        return;
    TakeHeaderAndBody(source);
    fields_ = std::move(source.fields_);
}

void NET_PACK_PARSE::Clear() { fields_.Clear(); }

void NET_PACK_PARSE::Alloc(unsigned n)
{
    // Two bytes per pair, the closing zeros of an empty name and an empty value: n = 5 asks for
    // 10. Pairs held before are dropped by the Reserve.
    fields_.Reserve(n, 2 * static_cast<size_t>(n));
    for (unsigned i = 0; i < n; ++i)
        fields_.Append({}, {});
}

void NET_PACK_PARSE::Reserve(unsigned n, size_t textBytes) { fields_.Reserve(n, textBytes); }

void NET_PACK_PARSE::SetFields(unsigned n, const char* const* names, const char* const* values)
{
    // The arrays may point at this pack's own texts: build apart, then swap.
    FieldBlock fresh;
    fresh.SetWipe(fields_.Wipes());
    fresh.Reserve(n, 0);
    for (unsigned i = 0; i < n; ++i) {
        const char* name = names && names[i] ? names[i] : "";
        const char* value = values && values[i] ? values[i] : "";
        fresh.Append(name, value);
    }
    fields_ = std::move(fresh);
}

void NET_PACK_PARSE::SetName(unsigned i, const char* name)
{
    // Tested first because a string_view cannot be built from a null pointer.
    if (name != nullptr) {
        const std::string_view text(name);
        fields_.Replace(i, &text, nullptr);
    }
}

void NET_PACK_PARSE::SetValue(unsigned i, const char* value)
{
    if (value != nullptr) {
        const std::string_view text(value);
        fields_.Replace(i, nullptr, &text);
    }
}

bool NET_PACK_PARSE::AddField(const char* name, const char* value)
{
    if (name == nullptr || value == nullptr)
        return false;
    // A repeated name is stored as a further pair, but lookups by name keep finding the earlier
    // one.
    fields_.Append(name, value);
    return true;
}

bool NET_PACK_PARSE::AddField(const std::string& name, const std::string& value)
{
    fields_.Append(name, value);
    return true;
}

void NET_PACK_PARSE::GetName(int i, char* out, unsigned* len) const
{
    if (i < 0 || static_cast<unsigned>(i) >= Count())
        return;
    const std::string_view n = fields_.Name(static_cast<unsigned>(i));
    CopyBounded(n.data(), n.size(), out, len);
}

std::optional<std::string_view> NET_PACK_PARSE::Find(const char* name) const
{
    if (name == nullptr)
        return std::nullopt;
    const int i = fields_.Find(name);
    if (i < 0)
        return std::nullopt;
    return fields_.Value(static_cast<unsigned>(i));
}

int NET_PACK_PARSE::GetLength(const char* name) const
{
    const auto v = Find(name);
    // Counts up to the first zero byte, not the stored size: a value of five bytes with a zero in
    // third place gives 2, while FieldText returns all five.
    return v ? static_cast<int>(std::strlen(v->data())) : 0;
}

int NET_PACK_PARSE::GetValue(const char* name, char* out, unsigned* len) const
{
    const auto v = Find(name);
    if (!v)
        return 0;
    CopyBounded(v->data(), std::strlen(v->data()), out, len);
    // 1 means the field exists. It is returned even when the text was cut or out was null.
    return 1;
}

int NET_PACK_PARSE::GetInt(const char* name, int* out) const
{
    const auto v = Find(name);
    // A 0 covers both a missing field and a null out; 1 does not say that the text was a number.
    if (!v || !out)
        return 0;
    *out = platform::ParseInt(v->data());
    return 1;
}

int NET_PACK_PARSE::GetInt64(const char* name, int64_t* out) const
{
    const auto v = Find(name);
    if (!v || !out)
        return 0;
    *out = platform::ParseInt64(v->data());
    return 1;
}

int NET_PACK_PARSE::GetDouble(const char* name, double* out) const
{
    const auto v = Find(name);
    if (!v || !out)
        return 0;
    *out = platform::ParseDouble(v->data());
    return 1;
}

std::string FieldText(const NET_PACK_PARSE& pack, const char* name, std::string_view missing)
{
    const auto v = pack.Find(name);
    return std::string(v ? *v : missing);
}

bool GetString(const NET_PACK_PARSE* pack, const std::string& name, std::string* out)
{
    if (!pack || !out)
        return false;
    const auto v = pack->Find(name.c_str());
    if (!v)
        return false;
    *out = v->data(); // up to a zero byte inside, as a C string
    return true;
}

void CopyBounded(const char* s, size_t n, char* out, unsigned* len)
{
    if (!len)
        return;
    if (!s || !out) {
        *len = 0;
        return;
    }
    // For "abc" (n = 3), *len = 4 copies four bytes with the terminator and sets *len to 3, while
    // *len = 3 copies just the letters and leaves 3. The text is terminated only if *len came back
    // smaller than it was passed.
    if (n < *len) {
        std::memcpy(out, s, n + 1);
        *len = static_cast<unsigned>(n);
    } else {
        std::memcpy(out, s, *len);
    }
}
