#pragma once
// Packet records. NET_PACK is a packet as it travels: its frame header values
// and an owned body. NET_PACK_PARSE adds an ordered list of name/value text
// pairs: decoded records and trading requests are of this form.
//
// Both may carry secrets (the login data holds the trading password), so every
// buffer and string is wiped before it is freed or overwritten. The one
// exception is a NET_PACK_PARSE marked public: the records of the quote
// service's binary answers (quote lists, history, market texts) hold only what
// the exchange publishes to everyone, and wiping them would cost the decoders
// more than decoding. Nothing else is marked; a copy of a record that may hold
// secrets never becomes public.
#include "common/FieldBlock.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum NetPackForm { NET_PACK_FORM_RAW = 0, NET_PACK_FORM_FIELDS = 1 };

class NET_PACK {
public:
    NET_PACK() = default;
    virtual ~NET_PACK();
    NET_PACK(const NET_PACK&) = delete;
    NET_PACK& operator=(const NET_PACK&) = delete;

    // A new object of this one's own class, filled by its CopyFrom.
    virtual NET_PACK* Clone() const;
    // Header values and body; the form stays as constructed. Copying onto
    // itself changes nothing.
    virtual void CopyFrom(const NET_PACK& source);

    // Stores len bytes followed by a zero byte. len 0 keeps the buffer and
    // only sets the length to 0.
    void SetData(const void* bytes, unsigned len);
    // For a body filled in place (the receive path decrypts a frame straight
    // into it): a buffer of at least n bytes, grown as SetData grows it; the
    // length becomes 0 and the bytes are the caller's to write. SetBody then
    // names the body: len bytes from offset (offset + len < n), followed by a
    // zero byte; SetData puts a body back at the start.
    // Both inline: the receive path calls them for every frame.
    unsigned char* PrepareBuffer(unsigned n)
    {
        length_ = 0;
        offset_ = 0;
        if (n >= capacity_)
            ReplaceBuffer(n);
        return data_.get();
    }
    void SetBody(unsigned offset, unsigned len)
    {
        if (!data_ || offset >= capacity_ || len >= capacity_ - offset)
            return;
        offset_ = offset;
        length_ = len;
        data_[offset + len] = 0;
    }
    // Copies min(*len, length) bytes; stores and returns that count.
    unsigned GetData(void* out, unsigned* len) const;

    const unsigned char* Data() const { return data_ ? data_.get() + offset_ : nullptr; }
    unsigned Length() const { return length_; }
    unsigned Capacity() const { return capacity_; }
    int Form() const { return form_; }

    int objectId = 0;
    int serviceKind = 0;
    int command = 0;
    uint8_t flag = 0;

protected:
    explicit NET_PACK(int form) : form_(form) {}
    void CopyHeaderAndBody(const NET_PACK& source);
    // Header values copied, body moved: the source keeps no body.
    void TakeHeaderAndBody(NET_PACK& source);

private:
    void CopyHeader(const NET_PACK& source);
    void FreeBuffer();
    // The buffer wiped and freed; a new one for n bytes and a zero byte.
    void ReplaceBuffer(unsigned n);

    int form_ = NET_PACK_FORM_RAW;
    unsigned capacity_ = 0;
    unsigned length_ = 0;
    unsigned offset_ = 0; // where the body starts in the buffer
    std::unique_ptr<unsigned char[]> data_;
};

class NET_PACK_PARSE : public NET_PACK {
public:
    NET_PACK_PARSE() : NET_PACK(NET_PACK_FORM_FIELDS) {}
    ~NET_PACK_PARSE() override;

    NET_PACK* Clone() const override;
    // From a NET_PACK_PARSE: header, body and every pair. From a plain
    // NET_PACK: header and body only.
    void CopyFrom(const NET_PACK& source) override;
    // The same without copying: header, body and pairs move here, and the
    // source is left empty (no body, no pairs).
    void TakeFrom(NET_PACK_PARSE& source);

    // Public records skip wiping (see the top of this file). Only the decoders
    // of market data set it, on new records: a record that already holds
    // pairs does not become public.
    void SetPublic(bool isPublic) { fields_.SetWipe(!(isPublic && fields_.Count() == 0)); }
    bool IsPublic() const { return !fields_.Wipes(); }

    void Clear();
    void Alloc(unsigned n);
    // Clear, then room for n pairs that AppendField adds without growing, and
    // for textBytes bytes of their texts (a hint: the record grows past it).
    void Reserve(unsigned n, size_t textBytes = 0);
    // names and values hold n entries; a null entry becomes an empty string.
    void SetFields(unsigned n, const char* const* names, const char* const* values);
    // Nothing when i >= count or the text is null.
    void SetName(unsigned i, const char* name);
    void SetValue(unsigned i, const char* value);
    // Appends a pair (no check for an existing name); false for a null text.
    bool AddField(const char* name, const char* value);
    bool AddField(const std::string& name, const std::string& value);
    // The same with the lengths known; the decoders fill records this way.
    void AppendField(std::string_view name, std::string_view value) { fields_.Append(name, value); }
    // A value written in place: room for up to maxLength bytes after the
    // name, completed by EndField with the length written.
    char* BeginField(std::string_view name, size_t maxLength) { return fields_.BeginValue(name, maxLength); }
    void EndField(size_t length) { fields_.EndValue(length); }

    // Bounded copy of name i (see CopyBounded); nothing for an index out of range.
    void GetName(int i, char* out, unsigned* len) const;

    // Lookups take the first pair whose name matches exactly (case-sensitive);
    // without a match they return 0 and leave the output untouched.
    int GetLength(const char* name) const;
    int GetValue(const char* name, char* out, unsigned* len) const;
    int GetInt(const char* name, int* out) const;
    int GetInt64(const char* name, int64_t* out) const;
    int GetDouble(const char* name, double* out) const;
    // The whole value, or nothing when there is no such field. The view is
    // followed by a zero byte and lives until the record changes.
    std::optional<std::string_view> Find(const char* name) const;

    unsigned Count() const { return fields_.Count(); }
    // Views of pair i (i < Count()), each followed by a zero byte.
    std::string_view Name(unsigned i) const { return fields_.Name(i); }
    std::string_view Value(unsigned i) const { return fields_.Value(i); }

private:
    FieldBlock fields_;
};

// The whole value of a named field, or `missing` when there is none.
std::string FieldText(const NET_PACK_PARSE& pack, const char* name, std::string_view missing = {});

// The whole value of a named field; false, with out untouched, when missing.
bool GetString(const NET_PACK_PARSE* pack, const std::string& name, std::string* out);

// The shared bounded copy of a stored text s into a caller's buffer of *len
// bytes: when strlen(s) < *len the text and its terminator are copied and
// *len becomes strlen(s); otherwise exactly *len bytes are copied, without
// terminator, and *len is unchanged.
void CopyBounded(const char* s, size_t n, char* out, unsigned* len);
