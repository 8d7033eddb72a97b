#include "common/NetPack.h"

#include "platform/NumberText.h"
#include "platform/SecureWipe.h"

#include <cstring>
#include <utility>
#include <vector>

NET_PACK::~NET_PACK() { FreeBuffer(); }

void NET_PACK::FreeBuffer()
{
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

void NET_PACK::CopyHeaderAndBody(const NET_PACK& source)
{
    if (&source == this)
        return;
    objectId = source.objectId;
    serviceKind = source.serviceKind;
    command = source.command;
    flag = source.flag;
    SetData(source.data_.get(), source.data_ ? source.length_ : 0);
}

void NET_PACK::TakeHeaderAndBody(NET_PACK& source)
{
    if (&source == this)
        return;
    objectId = source.objectId;
    serviceKind = source.serviceKind;
    command = source.command;
    flag = source.flag;
    FreeBuffer();
    data_ = std::move(source.data_);
    capacity_ = std::exchange(source.capacity_, 0u);
    length_ = std::exchange(source.length_, 0u);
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
        SetData(copy.data(), len);
        platform::SecureWipe(copy.data(), copy.size());
        return;
    }
    if (len >= capacity_) {
        FreeBuffer();
        data_ = std::make_unique<unsigned char[]>(static_cast<size_t>(len) + 1);
        capacity_ = len + 1;
    } else {
        platform::SecureWipe(data_.get(), length_);
    }
    length_ = len;
    std::memmove(data_.get(), bytes, len);
    data_[len] = 0;
}

unsigned NET_PACK::GetData(void* out, unsigned* len) const
{
    if (len == nullptr)
        return 0;
    const unsigned n = (*len < length_) ? *len : length_;
    if (n > 0 && out != nullptr)
        std::memcpy(out, data_.get(), n);
    *len = (out != nullptr) ? n : 0;
    return *len;
}

NET_PACK_PARSE::~NET_PACK_PARSE() { Clear(); }

NET_PACK* NET_PACK_PARSE::Clone() const
{
    auto* copy = new NET_PACK_PARSE();
    copy->CopyFrom(*this);
    return copy;
}

void NET_PACK_PARSE::CopyFrom(const NET_PACK& source)
{
    if (&source == this)
        return;
    CopyHeaderAndBody(source);
    if (const auto* parse = dynamic_cast<const NET_PACK_PARSE*>(&source)) {
        Clear();
        names_ = parse->names_;
        values_ = parse->values_;
    }
}

void NET_PACK_PARSE::TakeFrom(NET_PACK_PARSE& source)
{
    if (&source == this)
        return;
    TakeHeaderAndBody(source);
    Clear();
    names_ = std::move(source.names_);
    values_ = std::move(source.values_);
    source.names_.clear();
    source.values_.clear();
}

void NET_PACK_PARSE::Clear()
{
    for (auto& s : names_)
        platform::SecureWipe(s);
    for (auto& s : values_)
        platform::SecureWipe(s);
    names_.clear();
    values_.clear();
}

void NET_PACK_PARSE::Alloc(unsigned n)
{
    Clear();
    names_.resize(n);
    values_.resize(n);
}

namespace {

// Replaces target by a copy of text, which may point into target itself:
// copy first, then wipe what is replaced.
void ReplaceWiped(std::string& target, const char* text)
{
    std::string copy(text);
    target.swap(copy);
    platform::SecureWipe(copy);
}

} // namespace

void NET_PACK_PARSE::SetFields(unsigned n, const char* const* names, const char* const* values)
{
    // The arrays may point at this pack's own strings: copy them out first.
    std::vector<std::string> newNames(n), newValues(n);
    for (unsigned i = 0; i < n; ++i) {
        if (names && names[i])
            newNames[i] = names[i];
        if (values && values[i])
            newValues[i] = values[i];
    }
    Clear();
    names_.swap(newNames);
    values_.swap(newValues);
    for (auto& s : newNames)
        platform::SecureWipe(s);
    for (auto& s : newValues)
        platform::SecureWipe(s);
}

void NET_PACK_PARSE::SetName(unsigned i, const char* name)
{
    if (i >= Count() || name == nullptr)
        return;
    ReplaceWiped(names_[i], name);
}

void NET_PACK_PARSE::SetValue(unsigned i, const char* value)
{
    if (i >= Count() || value == nullptr)
        return;
    ReplaceWiped(values_[i], value);
}

namespace {

// Growing a vector moves short strings by copying their bytes and then frees
// the old storage unwiped; a value may be the trading password. Grow by hand
// and wipe the old elements first.
void AppendWiped(std::vector<std::string>& strings, const char* text, size_t n)
{
    // text may be one of strings' own elements: copy it before growing.
    std::string item(text, n);
    if (strings.size() == strings.capacity()) {
        std::vector<std::string> grown;
        grown.reserve(strings.empty() ? 8 : strings.size() * 2);
        for (std::string& old : strings) {
            grown.push_back(old);
            platform::SecureWipe(old);
        }
        strings.swap(grown);
        for (std::string& old : grown)
            platform::SecureWipe(old);
    }
    strings.push_back(std::move(item));
    platform::SecureWipe(item);
}

} // namespace

bool NET_PACK_PARSE::AddField(const char* name, const char* value)
{
    if (name == nullptr || value == nullptr)
        return false;
    AppendWiped(names_, name, std::strlen(name));
    AppendWiped(values_, value, std::strlen(value));
    return true;
}

bool NET_PACK_PARSE::AddField(const std::string& name, const std::string& value)
{
    AppendWiped(names_, name.data(), name.size());
    AppendWiped(values_, value.data(), value.size());
    return true;
}

void NET_PACK_PARSE::GetName(int i, char* out, unsigned* len) const
{
    if (i < 0 || static_cast<unsigned>(i) >= Count())
        return;
    CopyBounded(names_[i].c_str(), names_[i].size(), out, len);
}

const std::string* NET_PACK_PARSE::Find(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    // Byte comparison over the whole text: an embedded zero in a stored name
    // ends it, as a C string would.
    for (size_t i = 0; i < names_.size(); ++i)
        if (std::strcmp(names_[i].c_str(), name) == 0)
            return &values_[i];
    return nullptr;
}

int NET_PACK_PARSE::GetLength(const char* name) const
{
    const std::string* v = Find(name);
    return v ? static_cast<int>(std::strlen(v->c_str())) : 0;
}

int NET_PACK_PARSE::GetValue(const char* name, char* out, unsigned* len) const
{
    const std::string* v = Find(name);
    if (!v)
        return 0;
    CopyBounded(v->c_str(), std::strlen(v->c_str()), out, len);
    return 1;
}

int NET_PACK_PARSE::GetInt(const char* name, int* out) const
{
    const std::string* v = Find(name);
    if (!v || !out)
        return 0;
    *out = platform::ParseInt(v->c_str());
    return 1;
}

int NET_PACK_PARSE::GetInt64(const char* name, int64_t* out) const
{
    const std::string* v = Find(name);
    if (!v || !out)
        return 0;
    *out = platform::ParseInt64(v->c_str());
    return 1;
}

int NET_PACK_PARSE::GetDouble(const char* name, double* out) const
{
    const std::string* v = Find(name);
    if (!v || !out)
        return 0;
    *out = platform::ParseDouble(v->c_str());
    return 1;
}

bool GetString(const NET_PACK_PARSE* pack, const std::string& name, std::string* out)
{
    if (!pack || !out)
        return false;
    const std::string* v = pack->Find(name.c_str());
    if (!v)
        return false;
    *out = v->c_str();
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
    if (n < *len) {
        std::memcpy(out, s, n + 1);
        *len = static_cast<unsigned>(n);
    } else {
        std::memcpy(out, s, *len);
    }
}
