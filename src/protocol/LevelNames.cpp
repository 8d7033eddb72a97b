#include "protocol/LevelNames.h"

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace protocol {

const char* LevelName(const char* stem, int i)
{
    // Numbered keys are few (stems times the largest count seen) and looked
    // up far less often than records are filled, so one lock is enough.
    static std::mutex lock;
    static std::map<std::pair<std::string, int>, const char*> index;
    static std::deque<std::string> names;
    std::lock_guard<std::mutex> hold(lock);
    auto key = std::make_pair(std::string(stem), i);
    auto it = index.find(key);
    if (it != index.end())
        return it->second;
    names.push_back(key.first + std::to_string(i));
    const char* text = names.back().c_str();
    index.emplace(std::move(key), text);
    return text;
}

} // namespace protocol
