// A trivial model of the generation-6 file tree for the model-first tests: files by folder
// and name with their unit counts and versions, and the random requests applied to both.
#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>

#include "core/fs6/nodes.h"
#include "core/fs6/table_check.h"
#include "core/fs6/tree_walk.h"

namespace kadexa::fs6::test {

struct ModelFile {
    std::uint32_t units = 0;
    std::uint32_t version = 0;
    friend bool operator==(const ModelFile&, const ModelFile&) = default;
};

using Model = std::map<std::pair<std::string, std::string>, ModelFile>;  // (folder, name)

// The files the tables hold, as the model keeps them.
inline Model listing(const Tables& t) {
    Model m;
    for (const TreeNode& n : walk_tree(t).nodes) {
        const KDX6_DirTable& e = t.Dir[n.id];
        if (kind_of(e) == kFile)
            m[{n.path, std::string(node_name(e))}] = {e.UnitCount, e.VersionNo};
    }
    return m;
}

inline Model formatted_model() {
    return {{{"", "SYSTEM"}, {0, 0}}};
}

class RandomRequests {
public:
    explicit RandomRequests(unsigned seed) : rng_(seed) {}

    // One random create (policies 0, 2, 3) or delete, applied to the tables and the model.
    void step(Tables& t, Model& m, std::uint32_t data_units) {
        static const char* const kFolders[] = {"", "A", "A\\B", "C", "C\\D\\E", "A\\B\\C"};
        static const char* const kNames[] = {"F1", "F2", "F3", "F4"};
        const std::string folder = kFolders[pick(6)];
        const std::string name = kNames[pick(4)];
        if (pick(3) == 0) {
            erase(t, m, folder, name);
            return;
        }
        KDX6_FILE_OP op;
        op.DirPath = folder;
        op.FileName = name;
        op.UnitCount = static_cast<std::uint16_t>(pick(9));
        op.VersionNo = pick(5);
        static constexpr std::uint8_t kPolicies[] = {0, 2, 3};
        op.ExistPolicy = kPolicies[pick(3)];
        std::uint32_t used = 0;
        for (const auto& [key, f] : m) used += f.units;
        const bool room = data_units - used >= op.UnitCount;
        const CreateOutcome out = KDX6_Create_file(t, op, 2);
        ASSERT_EQ(out.ok, room) << folder << "\\" << name;
        if (!room) return;
        const auto it = m.find({folder, name});
        const bool replace = it == m.end() || op.ExistPolicy == 2 ||
                             (op.ExistPolicy == 3 && it->second.version < op.VersionNo);
        if (replace) m[{folder, name}] = {op.UnitCount, op.VersionNo};
    }

private:
    std::uint32_t pick(std::uint32_t n) {
        return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(rng_);
    }

    void erase(Tables& t, Model& m, const std::string& folder, const std::string& name) {
        if (folder.empty()) {
            const std::uint32_t id = KDX6_find_FileDirectory(t, 0, name, kFile);
            ASSERT_EQ(id != 0, m.count({folder, name}) == 1);
            if (id != 0) {
                ASSERT_EQ(KDX6_Delete_Node_By_ID(t, id), Deleted::ok);
            }
        } else {
            const Deleted d = KDX6_Delete_Node_By_Name(t, folder, name);
            ASSERT_EQ(d, m.count({folder, name}) ? Deleted::ok : Deleted::not_found);
        }
        m.erase({folder, name});
    }

    std::mt19937 rng_;
};

// Every unit in exactly one chain, chain lengths equal to counts, no empty folder left, and
// the listing equal to the model.
inline void expect_matches(const Tables& t, const Model& m) {
    const TableCheck c = check_tables(t);
    for (const Finding& f : c.findings) ADD_FAILURE() << f.text;
    for (const TreeNode& n : walk_tree(t).nodes)
        if (kind_of(t.Dir[n.id]) == kDirectory) {
            EXPECT_NE(t.Dir[n.id].ChildCount, 0) << n.path;
        }
    EXPECT_EQ(listing(t), m);
}

}  // namespace kadexa::fs6::test
