// Random operations on a record against a plain model; a wiping record may
// never hand back memory that still holds a marked text.
#include "FreedMemoryWatch.h"
#include "common/FieldBlock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace {

// Random texts consist of lower-case letters and zero bytes, so this sequence can't arise in them
// by chance.
constexpr std::string_view kMark = "\x7fZq9#\x7e"; // only in secret texts
using Model = std::vector<std::pair<std::string, std::string>>;

// Compares the record with the model field by field. A failed ASSERT leaves only this helper, so
// the caller has to test HasFatalFailure to stop as well.
void Check(const FieldBlock& b, const Model& m, int step)
{
    ASSERT_EQ(b.Count(), m.size()) << step;
    for (unsigned i = 0; i < m.size(); ++i) {
        ASSERT_EQ(b.Name(i), m[i].first) << step << " " << i;
        ASSERT_EQ(b.Value(i), m[i].second) << step << " " << i;
        // Reads one byte past the view on purpose: texts are stored with a closing zero, so data()
        // also works as a C string.
        ASSERT_EQ(b.Name(i).data()[b.Name(i).size()], 0);
        ASSERT_EQ(b.Value(i).data()[b.Value(i).size()], 0);
    }
}

// Compares up to the first zero byte, as Find does, and returns the first match, so duplicate
// names resolve to the lowest index.
int ModelFind(const Model& m, const std::string& name)
{
    for (size_t i = 0; i < m.size(); ++i)
        if (std::strcmp(m[i].first.c_str(), name.c_str()) == 0)
            return static_cast<int>(i);
    return -1;
}

} // namespace

TEST(FieldBlockModel, RandomOperationsMatchAPlainListAndWipe)
{
    // The fixed seed repeats the same sequence on each run; round, step and op in a failure
    // message lead back to the operation.
    std::mt19937 rng(12345);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto text = [&]() {
        std::string s;
        // Four texts in five are shorter than 20 characters; the fifth can reach 299, which forces
        // larger growth.
        const int len = pick(5) == 0 ? pick(300) : pick(20);
        for (int i = 0; i < len; ++i)
            s += static_cast<char>(pick(8) == 0 ? 0 : 'a' + pick(26));
        if (pick(3) == 0)
            s.insert(s.size() / 2, kMark);
        return s;
    };
    int publicLeaks = 0;
    for (int round = 0; round < 400; ++round) {
        // Rounds 0, 5, 10 and so on run without wiping, to prove that the watch does see texts
        // left behind.
        const bool wipe = round % 5 != 0;
        FieldBlock b;
        b.SetWipe(wipe);
        Model m;
        for (int step = 0; step < 200; ++step) {
            const int op = pick(12);
            std::string n = text(), v = text();
            // When the record has fields, about half the steps take their texts from the block
            // itself, which may move or shift while it reads them.
            const bool own = !m.empty() && pick(2) == 0;
            const unsigned j = own ? static_cast<unsigned>(pick(static_cast<int>(m.size()))) : 0;
            const unsigned k = own ? static_cast<unsigned>(pick(static_cast<int>(m.size()))) : 0;
            std::string_view nv = own ? b.Name(j) : std::string_view(n);
            std::string_view vv = own ? b.Value(k) : std::string_view(v);
            // nv and vv may point into the block and dangle after the operation, so the model is
            // updated from these copies.
            const std::string ns(nv), vs(vv);
            freedwatch::Watch(kMark); // the block's operation only, not the model's
            switch (op) {
            case 0: case 1: case 2: case 3:
                b.Append(nv, vv);
                freedwatch::Stop();
                m.emplace_back(ns, vs);
                break;
            case 4: {
                // Asks for up to 69 bytes more than the value needs, so EndValue has to cope with
                // a shorter text. When pick returns 0, the closing zero lands at index maxLen, so
                // the room must include one extra byte.
                const size_t maxLen = vs.size() + static_cast<size_t>(pick(70));
                char* out = b.BeginValue(nv, maxLen);
                std::memcpy(out, vs.data(), vs.size());
                out[vs.size()] = 0;
                b.EndValue(vs.size());
                freedwatch::Stop();
                m.emplace_back(ns, vs);
                break;
            }
            case 5: case 6: {
                // The index can be one past the end; Replace must then do nothing, as the model
                // does.
                const unsigned i = static_cast<unsigned>(pick(static_cast<int>(m.size()) + 1));
                // 0 replaces the name, 1 the value and 2 both; a null pointer leaves that half
                // alone.
                const int which = pick(3);
                b.Replace(i, which != 1 ? &nv : nullptr, which != 0 ? &vv : nullptr);
                freedwatch::Stop();
                if (i < m.size()) {
                    if (which != 1) m[i].first = ns;
                    if (which != 0) m[i].second = vs;
                }
                break;
            }
            case 7:
                if (pick(6) == 0) {
                    // Reserve also empties the record, hence the cleared model.
                    b.Reserve(static_cast<unsigned>(pick(10)), static_cast<size_t>(pick(400)));
                    freedwatch::Stop();
                    m.clear();
                }
                break;
            case 8: {
                // Sends the content through copy construction, assignment over a filled record and
                // two moves back into b. The model stays as it is, because the content must come
                // back unchanged.
                FieldBlock c(b);
                FieldBlock d;
                d.SetWipe(wipe);
                d.Append("x", "y");
                d = c;
                FieldBlock e(std::move(d));
                b = std::move(e);
                freedwatch::Stop();
                break;
            }
            case 9: {
                freedwatch::Stop();
                const std::string key = pick(2) == 0 && !m.empty() ? m[static_cast<size_t>(pick(static_cast<int>(m.size())))].first : text();
                EXPECT_EQ(b.Find(key.c_str()), ModelFind(m, key));
                break;
            }
            case 10:
                if (pick(8) == 0) {
                    b.Clear();
                    freedwatch::Stop();
                    m.clear();
                }
                break;
            default:
                break;
            }
            // Stop doesn't reset the count, so after a case that has already stopped the watch
            // this returns the same number again.
            const int leaks = freedwatch::Stop();
            if (wipe) {
                ASSERT_EQ(leaks, 0) << "round " << round << " step " << step << " op " << op;
            } else {
                publicLeaks += leaks;
            }
            Check(b, m, step);
            if (HasFatalFailure())
                return;
        }
        freedwatch::Watch(kMark);
        // Destroying the record by hand puts its last free inside the watch. A new one is built in
        // the same storage because the end of the scope destroys b again.
        b.~FieldBlock();
        new (&b) FieldBlock();
        const int leaks = freedwatch::Stop();
        if (wipe) {
            ASSERT_EQ(leaks, 0) << "destroyed, round " << round;
        }
    }
    EXPECT_GT(publicLeaks, 0) << "the check must see texts a public record leaves behind";
}
