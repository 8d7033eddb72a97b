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
    SetData(source.Data(), source.data_ ? source.length_ : 0);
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
        SetData(copy.data(), len);
        platform::SecureWipe(copy.data(), copy.size());
        return;
    }
    if (len >= capacity_) {
        FreeBuffer();
        data_ = std::make_unique<unsigned char[]>(static_cast<size_t>(len) + 1);
        capacity_ = len + 1;
    } else {
        platform::SecureWipe(data_.get() + offset_, length_);
    }
    offset_ = 0;
    length_ = len;
    std::memmove(data_.get(), bytes, len);
    data_[len] = 0;
}

unsigned char* NET_PACK::PrepareBuffer(unsigned n)
{
    length_ = 0;
    offset_ = 0;
    if (n >= capacity_) {
        FreeBuffer();
        data_ = std::make_unique<unsigned char[]>(static_cast<size_t>(n) + 1);
        capacity_ = n + 1;
    }
    return data_.get();
}

void NET_PACK::SetBody(unsigned offset, unsigned len)
{
    if (!data_ || offset >= capacity_ || len >= capacity_ - offset)
        return;
    offset_ = offset;
    length_ = len;
    data_[offset + len] = 0;
}

unsigned NET_PACK::GetData(void* out, unsigned* len) const
{
    if (len == nullptr)
        return 0;
    const unsigned n = (*len < length_) ? *len : length_;
    if (n > 0 && out != nullptr)
        std::memcpy(out, Data(), n);
    *len = (out != nullptr) ? n : 0;
    return *len;
}

NET_PACK_PARSE::~NET_PACK_PARSE() { Clear(); }

NET_PACK* NET_PACK_PARSE::Clone() const
{
    auto* copy = new NET_PACK_PARSE();
    copy->public_ = public_;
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
        public_ = public_ && parse->public_;
        fields_ = parse->fields_;
    }
}

void NET_PACK_PARSE::TakeFrom(NET_PACK_PARSE& source)
{
    if (&source == this)
        return;
    TakeHeaderAndBody(source);
    Clear();
    public_ = public_ && source.public_;
    fields_ = std::move(source.fields_);
    source.fields_.clear();
}

void NET_PACK_PARSE::Clear()
{
    if (!public_) {
        for (Field& f : fields_) {
            platform::SecureWipe(f.name);
            platform::SecureWipe(f.value);
        }
    }
    fields_.clear();
}

void NET_PACK_PARSE::Alloc(unsigned n)
{
    Clear();
    fields_.resize(n);
}

void NET_PACK_PARSE::Reserve(unsigned n)
{
    Clear();
    fields_.reserve(n);
}

void NET_PACK_PARSE::Assign(std::string& target, const char* text, size_t n)
{
    // A new slot, or a public record: nothing to wipe, so the text goes
    // straight in (assign copes with text inside target).
    if (public_ || target.empty()) {
        target.assign(text, n);
        return;
    }
    // text may point into target itself: copy first, then wipe what is
    // replaced (assign would leave old bytes behind a shorter text, or free a
    // buffer it outgrows unwiped).
    std::string copy(text, n);
    target.swap(copy);
    platform::SecureWipe(copy);
}

void NET_PACK_PARSE::SetFields(unsigned n, const char* const* names, const char* const* values)
{
    // The arrays may point at this pack's own strings: copy them out first.
    std::vector<Field> fresh(n);
    for (unsigned i = 0; i < n; ++i) {
        if (names && names[i])
            fresh[i].name = names[i];
        if (values && values[i])
            fresh[i].value = values[i];
    }
    Clear();
    fields_.swap(fresh);
    if (!public_) {
        for (Field& f : fresh) {
            platform::SecureWipe(f.name);
            platform::SecureWipe(f.value);
        }
    }
}

void NET_PACK_PARSE::SetName(unsigned i, const char* name)
{
    if (i < Count() && name != nullptr)
        Assign(fields_[i].name, name, std::strlen(name));
}

void NET_PACK_PARSE::SetValue(unsigned i, const char* value)
{
    if (i < Count() && value != nullptr)
        Assign(fields_[i].value, value, std::strlen(value));
}

void NET_PACK_PARSE::Append(const char* name, size_t nameLength, const char* value, size_t valueLength)
{
    if (fields_.size() < fields_.capacity()) {
        // No growth: the existing strings stay where they are, texts that
        // point into them included, and there is no temporary to wipe.
        fields_.emplace_back(name, nameLength, value, valueLength);
        return;
    }
    // The texts may be this pack's own: copy them before growing.
    Field item(name, nameLength, value, valueLength);
    if (!public_ && fields_.size() == fields_.capacity()) {
        // Growing a vector moves short strings by copying their bytes and
        // then frees the old storage unwiped; a value may be the trading
        // password. Grow by hand and wipe the old elements first.
        std::vector<Field> grown;
        grown.reserve(fields_.empty() ? 8 : fields_.size() * 2);
        for (Field& old : fields_) {
            grown.push_back(old);
            platform::SecureWipe(old.name);
            platform::SecureWipe(old.value);
        }
        fields_.swap(grown);
        for (Field& old : grown) {
            platform::SecureWipe(old.name);
            platform::SecureWipe(old.value);
        }
    }
    fields_.push_back(std::move(item));
    if (!public_) {
        platform::SecureWipe(item.name);
        platform::SecureWipe(item.value);
    }
}

bool NET_PACK_PARSE::AddField(const char* name, const char* value)
{
    if (name == nullptr || value == nullptr)
        return false;
    Append(name, std::strlen(name), value, std::strlen(value));
    return true;
}

bool NET_PACK_PARSE::AddField(const std::string& name, const std::string& value)
{
    Append(name.data(), name.size(), value.data(), value.size());
    return true;
}

void NET_PACK_PARSE::GetName(int i, char* out, unsigned* len) const
{
    if (i < 0 || static_cast<unsigned>(i) >= Count())
        return;
    CopyBounded(fields_[i].name.c_str(), fields_[i].name.size(), out, len);
}

const std::string* NET_PACK_PARSE::Find(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    // Byte comparison over the whole text: an embedded zero in a stored name
    // ends it, as a C string would.
    for (const Field& f : fields_)
        if (std::strcmp(f.name.c_str(), name) == 0)
            return &f.value;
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
