/*
 * Free functions that share no state. The first three report through output pointers that may be
 * null, so a caller can ask for just the parts it needs. The last two belong together:
 * FreeStringArray releases what CopyStringArray built, and it takes the element count again
 * because the array does not store its own length.
 */
#include "common/SharedHelpers.h"

#include "common/NetMessages.h"
#include "common/RecvList.h"
#include "platform/ProgramDirectory.h"
#include "platform/SecureWipe.h"

#include <cstring>
#include <filesystem>
#include <system_error>

std::string ModuleDirectory(std::string* directory, std::string* fileName)
{
    const std::optional<std::string> dir = platform::ProgramDirectory();
    if (!dir || dir->empty())
        return {};
    std::string result = *dir;
    // "/opt/app" becomes "/opt/app/", while a directory that already ends with a slash stays as it
    // is.
    if (result.back() != '/')
        result += '/';
    if (directory)
        *directory = result;
    if (fileName) {
        // With an error code read_symlink does not throw; a failure is seen in ec below and leaves
        // fileName alone.
        std::error_code ec;
        const std::string name = std::filesystem::read_symlink("/proc/self/exe", ec).filename().string();
        if (!ec && !name.empty())
            *fileName = name;
    }
    return result;
}

bool ReadShortString(std::istream& in, std::string* out)
{
    if (out)
        out->clear();
    unsigned char prefix[2];
    if (!in.read(reinterpret_cast<char*>(prefix), 2))
        return false;
    // The low byte comes first: the bytes 0x2C 0x01 give 44 + 256 = 300. Two bytes limit a string
    // to 65535 bytes.
    const size_t length = static_cast<size_t>(prefix[0]) | (static_cast<size_t>(prefix[1]) << 8);
    // A zero length is a valid empty string, not a failure: out was cleared above and the stream
    // stands just after the prefix.
    if (length == 0)
        return true;
    std::string bytes(length, '\0');
    if (!in.read(bytes.data(), static_cast<std::streamsize>(length)))
        return false;
    if (out)
        *out = bytes.c_str(); // up to the first zero byte, or all of them
    platform::SecureWipe(bytes);
    return true;
}

bool GetAnswerError(const INTER_PACK* message, int command, int64_t* errorNo, std::string* errorInfo)
{
    // dynamic_cast gives null for a null message too, so one test covers both that and a message
    // of another type.
    const auto* list = dynamic_cast<const IPCS_RECV_LIST*>(message);
    if (!list || list->Code() != IPC_RECV_LIST || list->Count() < 1)
        return false;
    const INTER_PACK* first = list->GetItem(0);
    if (!first || first->Category() != IPC_CATEGORY_NET)
        return false;
    const auto* item = dynamic_cast<const INTER_PACK_NET*>(first);
    if (!item || !item->pack || item->pack->Form() != NET_PACK_FORM_FIELDS || item->pack->command != command)
        return false;
    // This cast is unchecked and relies on the Form() test above, so keep that test before it.
    const auto* record = static_cast<const NET_PACK_PARSE*>(item->pack.get());
    // Read into a local first, so errorNo keeps its old value when the field is missing.
    int64_t value = 0;
    if (!record->GetInt64("error_no", &value))
        return false;
    if (errorNo)
        *errorNo = value;
    if (errorInfo)
        GetString(record, "error_info", errorInfo);
    return true;
}

char** CopyStringArray(const std::vector<std::string>& strings)
{
    if (strings.empty())
        return nullptr;
    auto** array = new char*[strings.size()];
    for (size_t i = 0; i < strings.size(); ++i) {
        array[i] = new char[strings[i].size() + 1];
        // The extra byte is the terminator that c_str() supplies: "abc" takes 4 bytes.
        std::memcpy(array[i], strings[i].c_str(), strings[i].size() + 1);
    }
    return array;
}

void FreeStringArray(char** strings, unsigned n)
{
    if (strings == nullptr)
        return;
    for (unsigned i = 0; i < n; ++i) {
        if (strings[i]) {
            // Requests carry the trading password.
            platform::SecureWipe(strings[i], std::strlen(strings[i]));
            delete[] strings[i];
        }
    }
    delete[] strings;
}
